#include "DemoComponents.h"
#include "engine/App.h"

int main(int argc, char** argv) {
    return Engine::App::Main(argc, argv, [] { Demo::RegisterComponents(); });
}
