#pragma once

#include <cstdint>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/audio/MixRecorder.h"
#include "engine/ui/RichText.h"
#include "framework/core/UIButtonBase.h"

// The stage's record button: the first press records what the stage sounds
// like into a WAV file in the data folder's "mixes" folder, named by the date
// and time; the next press, leaving the stage (back, the pause screen's home)
// and quitting stop it and close the file, and a toast names it. A recording
// stops by itself after `_maxSeconds`. While it runs `_indicator` (a red dot
// and `_txtTime`, the time recorded) is shown.
class ButtonRecord : public Korvel::Framework::UIButtonBase {
    ENGINE_COMPONENT(ButtonRecord)

public:
    static constexpr const char* FOLDER = "mixes";
    static constexpr float MAX_SECONDS = 600;

    bool isRecording() const { return _recorder.isOpen(); }
    // The file being written, empty when not recording.
    const std::string& path() const { return _recorder.path(); }
    double secondsRecorded() const;

    // "mix-2024-01-01_00-00-00" for the given milliseconds since 1970, in local time.
    static std::string FileStem(int64_t millisecondsSince1970);
    // "0:07", "10:00".
    static std::string TimeText(int64_t seconds);
    // The data folder's recordings folder.
    static std::string Folder();

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisabled() override;
    void OnDestroying() override;
    void OnAppQuit() override;
    void Button_OnClick() override;

private:
    void StartRecording();
    // `tell`: a toast names the file (not at quit, when nobody would see it).
    void StopRecording(bool tell);
    void ShowIndicator(bool shown);
    void ReportOverruns();

    // Authored with the scene.
    Engine::Handle<Engine::SceneObject> _indicator;
    Engine::Handle<Engine::RichText> _txtTime;
    float _maxSeconds = MAX_SECONDS;

    Engine::MixRecorder _recorder;
    int64_t _shownSeconds = -1;
    uint64_t _reportedOverruns = 0;
};
