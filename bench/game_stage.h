#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

class Character;
class GameManager;
class UIGameplay;

// The gameplay stage the frame benchmarks drive: headless, on the virtual
// clock at 60 frames per second, with the mixer rendering into nothing at each
// frame's end. Made ready for play in Normal mode with seven performers
// holding sounds and the tray full.
namespace GameBench {

class Stage {
public:
    static constexpr int PERFORMERS = 7;
    static constexpr float FRAME_SECONDS = 1.0f / 60.0f;

    enum class Source {
        // The scene "Game" of the assembled content folder; the built-in stage
        // when there is no such folder or the scene does not load.
        PreferGameScene,
        BuiltIn,
    };

    enum class Player {
        // Has dragged a sound before: the tutorial hand stays hidden all along.
        Returning,
        // Sees the hand until the first press, as on a fresh data folder.
        FirstSession,
    };

    Stage(Source source, Player player);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // False when neither stage could be made ready; error() says why.
    bool ok() const { return _error.empty(); }
    const std::string& error() const { return _error; }
    // Which stage runs, and why the built-in one when it stands in.
    const std::string& description() const { return _description; }

    // One frame as the headless loop runs it, minus drawing and presenting.
    void Frame();
    // Frames until `beats` more beats have begun, then on to the middle of
    // the last one, so every delayed clip start of that beat has happened.
    // False when the conductor stopped beating.
    bool RunBeats(int beats);
    // Frames until the next one begins a beat; false as for RunBeats.
    bool RunUntilBeatIsNext();
    // Beats begun since play started.
    long beatsPlayed() const { return _beats; }
    // Performers holding a sound whose clips have started.
    int playingPerformers() const;
    size_t trayButtons() const;
    // Whether the frame just run began a beat, and whether the next one will.
    bool beatNow() const;
    bool nextFrameBeats() const;

private:
    void PrepareEngine();
    void RegisterContentTypes();
    void LoadGameScene();
    // The same stage made in code around a small content folder of its own
    // for what only exists as files (the tray-button template, the beat
    // lengths, the skeletons). Defined in game_stage_builtin.cpp.
    void BuildInCode();
    void StartPlay();
    void TearDown();

    std::filesystem::path _dataDir;
    std::filesystem::path _builtInContent;
    Engine::Handle<GameManager> _conductor;
    Engine::Handle<UIGameplay> _gameplay;
    // Generated pictures and clips of the built-in stage; the configs refer to them.
    std::vector<std::unique_ptr<Engine::Object>> _owned;
    Player _player;
    std::string _error;
    std::string _description;
    long _beats = 0;
};

}  // namespace GameBench
