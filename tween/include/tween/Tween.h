#pragma once

// The tweening package: tweens of floats, vectors and colours, delayed calls and
// sequences, advanced by the engine's frame loop (the package registers its
// update with the world the first time a tween is made).
//
// Everything runs on the main thread. The per-frame update allocates nothing;
// making tweens and setting callbacks may.
//
// What callers can rely on:
//
// Time and values
// - A tween's values are a pure function of its elapsed time: playing
//   backwards, yoyo passes, jumps and tweens inside sequences land on exactly
//   the values of the forward run at the same time. A pass's last write is the
//   end value itself (start + n * change for incremental passes).
// - The start value of a To tween is read from the target when the tween is
//   made; FromTo takes it as given. So a caller may set the target to its end
//   value right after making the tween (to chain the next one from it) without
//   changing what the tween does.
// - A tween made (or restarted) during frame N first moves in frame N + 1, by
//   that frame's time: its elapsed time always equals the clock time since it
//   was made. Nothing is written during the delay; the first write happens on
//   the first update after it.
// - Game-clock tweens stand still while the engine's time scale is 0; real-clock
//   tweens and delayed calls go on. A tween's own time scale multiplies either.
//
// Loops
// - A loop count is the number of passes: 0 and 1 both mean one pass; any
//   negative count means without end. An endless tween never completes:
//   Complete() leaves it alone and Kill(true) kills it without completing.
//   (An endless tween of zero length plays once.)
// - Restart passes jump back to the start value; yoyo passes alternate
//   direction; incremental passes add the change once per pass. On sequences
//   and delayed calls incremental behaves as restart.
//
// Ends and callbacks
// - Completing (by playing forwards to the end or by Complete()) stops the
//   tween, runs its completion callback, then, when auto-kill is on (the
//   default), kills it, which runs its kill callback. With auto-kill off it
//   stays at its end for PlayReversed, Rewind or Restart.
// - Playing backwards never waits out the delay; reaching the start stops the
//   tween and runs its rewind callback. Rewind() runs it too, unless the tween
//   already stood at its start. Restart() does not.
// - Kill() runs the kill callback only; Kill(true) first completes the tween
//   (completion callback, passed sequence calls), then kills it. The handle
//   reads inactive at once in both cases; killing a dead tween does nothing.
// - A tween whose target object is destroyed (or whose StopWith object is) is
//   dropped silently at its next update: nothing is written and no callback
//   runs, since the callbacks' owner has probably gone with it. Inside a
//   sequence such a tween just stops writing; the sequence goes on.
// - An exception out of a callback is logged as an error; the tween goes on.
// - A callback may kill, restart, pause or otherwise control its own tween or
//   any other. Controlling its own tween (or the sequence it belongs to) ends
//   that tween's current update on the spot: nothing more is written and no
//   further callback of it runs in this frame (apart from the kill callback
//   when it killed it), and the tween keeps the state the control gave it. A
//   tween killed by another's callback is not updated again.
//
// Sequences
// - Children are placed when added; their delay, loops and speed settings must
//   be made before that. A child's own time scale, clock, update stage and
//   auto-kill are ignored: the sequence's apply. An endless child plays once.
// - A tween added to a sequence belongs to it: play controls and Kill on the
//   child's handle are ignored; queries still answer, and its callbacks run
//   when the sequence carries it past its end (completion) or back to its
//   start (rewind). Killing the sequence kills its children with it (their
//   kill callbacks run, children first); dropping it drops them silently.
// - Calls on the timeline run whenever the sequence's time passes their point,
//   in either direction, in timeline order, with the tweens before them
//   already written. A call at 0 runs in the update that starts a pass, one
//   at the end in the update that ends it (a sequence of length 0 runs its
//   calls forwards only). Jumps (JumpTo, Rewind, Restart) run no call;
//   Complete() runs the calls it passes.
// - While tweens overlap on the same property, the one placed later (later
//   start, or added later at the same start) wins going forwards, the earlier
//   one going backwards.

#include "tween/AudioTweens.h"
#include "tween/DelayedCall.h"
#include "tween/Ease.h"
#include "tween/Handle.h"
#include "tween/Options.h"
#include "tween/Sequence.h"
#include "tween/TransformTweens.h"
#include "tween/UiTweens.h"
#include "tween/ValueTween.h"

namespace Tween {

// Kills every tween, delayed call and sequence (kill callbacks run; tweens the
// kill callbacks make are left alone).
void KillAll();
// Drops everything at once without running any callback (tests, shutdown).
// Not to be called from a tween's callback.
void Reset();
// The program's teardown at quit: Reset, then the memory kept for reuse goes
// back to the heap. Run it while what the callbacks captured still exists;
// handles made before it read empty, and the package stays usable.
void Shutdown();
// Live tweens, delayed calls and sequences, children included.
size_t liveCount();
// While a callback runs from the package's update: the real-time moment
// (on the scale of Engine::Time::unscaledTime) at which its point was reached,
// which lies within the frame just elapsed; e.g. a delayed call of 0.3 s made
// at time T answers T + 0.3 even when the frame ends later. Elsewhere: the
// current Engine::Time::unscaledTime().
double CallbackDueTime();

}  // namespace Tween
