#include "game/ButtonRecord.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/Application.h"
#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/WallClock.h"
#include "game/shell/UINotificationText.h"

std::string ButtonRecord::FileStem(int64_t ms) {
    const time_t seconds = static_cast<time_t>(ms / 1000);
    tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::strftime(text, sizeof text, "mix-%Y-%m-%d_%H-%M-%S", &local);
    return text;
}

std::string ButtonRecord::TimeText(int64_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

std::string ButtonRecord::Folder() { return Engine::DataFolder::path() + "/" + FOLDER; }

double ButtonRecord::secondsRecorded() const {
    return static_cast<double>(_recorder.framesCaptured()) / Engine::MixRecorder::SAMPLE_RATE;
}

void ButtonRecord::OnFirstFrame() {
    ShowIndicator(false);
    // Recordings a killed game left behind, before a new one can start. No
    // recording runs now: there is one record button, and its last one ended
    // when it went.
    for (const std::string& file : Engine::MixRecorder::RepairFolder(Folder()))
        Engine::Log::Warning("the recording '" + file + "' was left unfinished; its header now covers all it holds");
}

void ButtonRecord::Button_OnClick() {
    if (isRecording()) StopRecording(true);
    else StartRecording();
}

void ButtonRecord::StartRecording() {
    const std::string stem = FileStem(Engine::WallClock::NowMilliseconds());
    const auto maxFrames = static_cast<int64_t>(std::llround(double{_maxSeconds} * Engine::MixRecorder::SAMPLE_RATE));
    std::string error;
    if (!_recorder.Start(Folder(), stem, maxFrames, &error)) {
        Engine::Log::Error("cannot record the mix: " + error);
        Game::UINotificationText::Push("The mix cannot be recorded");
        return;
    }
    _shownSeconds = -1;
    _reportedOverruns = 0;
    Engine::Log::Debug("recording the mix into '" + _recorder.path() + "'");
    ShowIndicator(true);
}

void ButtonRecord::StopRecording(bool tell) {
    if (!isRecording()) return;
    const Engine::MixRecording done = _recorder.Stop();
    ShowIndicator(false);
    if (done.overrunFrames > _reportedOverruns)
        Engine::Log::Warning("mix recording: " + std::to_string(done.overrunFrames) +
                             " frames in all were lost because the disk fell behind");
    const std::string name = std::filesystem::path(done.path).filename().string();
    if (!done.error.empty()) {
        Engine::Log::Error("mix recording '" + done.path + "' is incomplete: " + done.error);
        if (tell) Game::UINotificationText::Push("The mix could not be saved whole: " + name);
        return;
    }
    // The first sample is named so that a recording can be lined up with an
    // offline render of the same session.
    Engine::Log::Debug("mix saved: '" + done.path + "', " + std::to_string(done.frames) +
                       " frames from output sample " + std::to_string(done.firstSample) +
                       (done.reachedLimit ? " (the longest a recording may be)" : ""));
    if (tell) Game::UINotificationText::Push("Mix saved: " + name);
}

void ButtonRecord::OnFrame() {
    if (!isRecording()) return;
    ReportOverruns();
    if (_recorder.reachedLimit()) {
        StopRecording(true);
        return;
    }
    // Text only when the second changes: a steady frame allocates nothing.
    const auto seconds = static_cast<int64_t>(secondsRecorded());
    if (seconds == _shownSeconds) return;
    _shownSeconds = seconds;
    if (Engine::RichText* text = _txtTime.get()) text->SetText(TimeText(seconds));
}

void ButtonRecord::ReportOverruns() {
    const uint64_t lost = _recorder.overrunFrames();
    if (lost == _reportedOverruns) return;
    Engine::Log::Warning("mix recording: " + std::to_string(lost - _reportedOverruns) +
                         " frames lost because the disk fell behind (" + std::to_string(lost) + " in all)");
    _reportedOverruns = lost;
}

void ButtonRecord::ShowIndicator(bool shown) {
    if (Engine::SceneObject* indicator = _indicator.get()) indicator->SetActive(shown);
    if (Engine::RichText* text = _txtTime.get()) text->SetText(TimeText(0));
}

// Leaving the stage hides it, which disables this button: the recording ends
// with the stage. A stage on its way out has no screen left for a toast.
void ButtonRecord::OnDisabled() {
    StopRecording(!sceneObject()->isDestroyPending() && !Engine::Application::isQuitting());
}

void ButtonRecord::OnAppQuit() {
    StopRecording(false);
}

void ButtonRecord::OnDestroying() {
    StopRecording(false);
}

void ButtonRecord::BindFields(Engine::FieldVisitor& v) {
    UIButtonBase::BindFields(v);
    v.Field("_indicator", _indicator);
    v.Field("_txtTime", _txtTime);
    v.Field("_maxSeconds", _maxSeconds);
}
