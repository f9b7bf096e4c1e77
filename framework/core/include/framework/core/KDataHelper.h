#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "framework/core/ObjectGraph.h"

namespace Korvel::Framework {

// A block file could not be written (no space, no permission, no folder).
class DataWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file work of the data blocks: one file per block, each a plain file name
// inside <data folder>/Korvel.Framework, holding the block's object graph.
class KDataHelper {
public:
    static inline const std::string s_rootFolder{"Korvel.Framework"};

    // Replaces the file with the graph of `data`. The new content is written
    // aside and renamed over the old file, so a crash or a kill mid-save leaves
    // the old file or the new one, never a mix. Throws DataWriteError when it
    // cannot be written, ObjectGraphError when `data` holds what cannot be
    // stored, std::invalid_argument when `filePath` is not a plain file name.
    template <class T>
    static void Save(T& data, const std::string& filePath) {
        WriteBytes(WriteObjectGraph(data), filePath);
    }

    // The stored T, or nullptr when there is no file or it cannot be read as a
    // T (damaged, foreign, of another layout, empty). Raises nothing: every
    // failure counts as "no stored data", and the caller starts afresh. A file
    // that is there but cannot be used is logged as a warning naming it, and
    // one that does not read as a T is first moved aside to "<file>.damaged"
    // (the newest kept), so that starting afresh never overwrites the
    // player's only copy.
    template <class T>
    static std::unique_ptr<T> Load(const std::string& filePath) {
        std::optional<std::string> bytes;
        try {
            bytes = ReadStored(filePath);
        } catch (const std::exception&) {
            return nullptr;
        }
        if (!bytes) return nullptr;
        try {
            auto data = std::make_unique<T>();
            ReadObjectGraph(*bytes, *data);
            return data;
        } catch (const std::exception& e) {
            KeepDamaged(filePath, e.what());
            return nullptr;
        }
    }

    // Removes the file if there is one. Throws std::filesystem::filesystem_error
    // when it exists and cannot be removed.
    static void Delete(const std::string& filePath);

    // Clears every stored key-value setting of the app (not only the
    // framework's) and removes every file directly in the folder; sub-folders
    // and the folder stay.
    static void DeleteAll();

    // <data folder>/Korvel.Framework, and a file in it.
    static std::string FolderPath();
    static std::string PathOf(const std::string& filePath);

    // Every outcome is also reported to Engine::UnsavedFiles.
    static void WriteBytes(std::string_view bytes, const std::string& filePath);
    // nullopt when there is no such regular file or it cannot be read.
    static std::optional<std::string> ReadBytes(const std::string& filePath);

    // Logs that the block file could not be saved, and why, and counts it
    // among the files not kept (Engine::UnsavedFiles).
    static void ReportSaveFailure(const std::string& filePath, const std::string& why);

private:
    // ReadBytes, with a warning when something is in the file's place but
    // cannot be read as a file.
    static std::optional<std::string> ReadStored(const std::string& filePath);
    static void KeepDamaged(const std::string& filePath, const std::string& why);
};

}  // namespace Korvel::Framework
