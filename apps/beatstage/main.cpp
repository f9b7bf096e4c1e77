#include "DemoComponents.h"
#include "engine/App.h"
#include "sdk/SdkComponents.h"
#include "skeleton/SkeletonContent.h"

int main(int argc, char** argv) {
    return Engine::App::Main(argc, argv, [] {
        Skeleton::RegisterSkeletonContent();
        Korvel::RegisterSdkComponents();
        Demo::RegisterComponents();
    });
}
