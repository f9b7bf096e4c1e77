#pragma once

// Registers every content type the game scene names, with the splash's SDK
// types and the skeleton views: the game model, stage, tray, home screen,
// tutorial, effect pool and popup layer. Call once at start-up before the
// first scene loads (the engine's own types come with Engine::Content);
// calling again does nothing.
void RegisterGameContentTypes();
