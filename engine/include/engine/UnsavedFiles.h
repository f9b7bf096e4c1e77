#pragma once

#include <string>
#include <vector>

namespace Engine {

// The player's files whose latest save failed. Savers of stored data report
// each outcome here, so that the end of a run can say that something was not
// kept instead of exiting as if all went well. A later successful save of the
// same file clears it. Safe from any thread.
class UnsavedFiles {
public:
    static void Failed(const std::string& path);
    static void Saved(const std::string& path);

    // In the order they first failed.
    static std::vector<std::string> list();

    static void ResetForTests();
};

}  // namespace Engine
