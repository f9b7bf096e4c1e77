#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Listener.h"
#include "framework/core/KDataHelper.h"
#include "framework/core/MonoCallback.h"

namespace Korvel::Framework {

// One group of the player's persistent data, once per process, kept in the file
// <data folder>/Korvel.Framework/<T::TYPE_NAME>.
//
// A block class T derives from KDataBlock<T>, has a public parameterless
// constructor, declares `static constexpr const char* TYPE_NAME = "Game.DataSettings";`
// and lists its stored fields in a public `void BindFields(ObjectGraphVisitor&)`.
// Fields that may be missing from an older file are pointers (or optionals) that
// reading leaves empty; T's OnInit gives every empty field its default (it runs
// after the base's Init step, which cannot be skipped).
//
// The first read of instance() loads the block (or makes a fresh one when there
// is no readable file) and runs Init, which joins the lifecycle hub: from then
// on the block is written whenever the app goes to the background and when it
// quits, and whenever code calls Save(). Main thread only.
template <class T>
class KDataBlock {
public:
    virtual ~KDataBlock() = default;
    KDataBlock(const KDataBlock&) = delete;
    KDataBlock& operator=(const KDataBlock&) = delete;

    // Never empty. Later reads return the same object without touching the file.
    static T& instance() {
        if (!s_instance) {
            s_instance = KDataHelper::Load<T>(T::TYPE_NAME);
            if (!s_instance) s_instance = std::make_unique<T>();
            static_cast<KDataBlock&>(*s_instance).Init();
        }
        return *s_instance;
    }

    // Loads or makes the block if needed, then writes it. Write errors
    // (DataWriteError) reach the caller.
    static void Save() {
        static_cast<KDataBlock&>(instance()).OnSaved();
        KDataHelper::Save<T>(instance(), T::TYPE_NAME);
    }

    // Save for callers that must go on whatever happens to this one file (the
    // pause and quit saves of every block, saves right after the player earned
    // something): a failure is logged as an error naming the file, and false
    // is returned.
    static bool TrySave() {
        try {
            Save();
            return true;
        } catch (const std::exception& e) {
            KDataHelper::ReportSaveFailure(T::TYPE_NAME, e.what());
            return false;
        }
    }

    // Drops the block and removes its file; the next read of instance() starts
    // afresh. The dropped block stays subscribed to the hub, so each later
    // pause and quit saves the block once more per dropped block.
    static void Delete() {
        static_cast<KDataBlock&>(instance()).OnDeleted();
        Retire();
        KDataHelper::Delete(T::TYPE_NAME);
    }

    static bool isLoaded() { return static_cast<bool>(s_instance); }

    // Tests only: forgets the loaded block, as at process start.
    static void ResetForTests() { Retire(); }

protected:
    KDataBlock() = default;

    // Runs after the block joined the hub, once per loaded or made block.
    virtual void OnInit() {}
    virtual void OnSaved() {}
    virtual void OnDeleted() {}

private:
    void Init() {
        // After the hub's quit hook there is no hub; the block then joins nothing.
        if (MonoCallback* hub = MonoCallback::instance()) {
            _onPause = hub->eventApplicationPause.Listen(this, &KDataBlock::MonoCallback_ApplicationOnPause);
            _onQuit = hub->eventApplicationQuit.Listen(this, &KDataBlock::MonoCallback_ApplicationOnQuit);
        }
        OnInit();
    }

    // Both save whatever block instance() holds by then, not necessarily this
    // one. Each block saves on its own: a file that cannot be written is
    // logged and must not keep the blocks after it from being saved.
    void MonoCallback_ApplicationOnPause(bool paused) {
        if (paused) TrySave();
    }
    void MonoCallback_ApplicationOnQuit() { TrySave(); }

    // A dropped block's listeners stay on the hub and hold its address, so
    // the object lives on (it is small, and dropping is rare).
    static void Retire() {
        if (s_instance) s_retired.push_back(std::move(s_instance));
    }

    // Held as long as the block object lives, which for a dropped block is the
    // rest of the process (see Retire).
    Engine::Subscription _onPause;
    Engine::Subscription _onQuit;

    static inline std::unique_ptr<T> s_instance;
    static inline std::vector<std::unique_ptr<T>> s_retired;
};

}  // namespace Korvel::Framework
