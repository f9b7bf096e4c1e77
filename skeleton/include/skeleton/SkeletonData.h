#pragma once

// Skeletal 2D animation: a hierarchy of bones, slots drawn in order on those
// bones, sprite attachments shown in the slots, skins that swap attachments
// and animations keyframed on the bones.
//
// Skeleton files: "<name>.skeleton.json" in the content folder, loaded as an
// asset by path ("skeletons/performer"); RegisterSkeletonContent claims the
// extension. Units are skeleton units, y up, angles in degrees
// counter-clockwise. Every key below is optional but names and a slot's bone.
//
//   {
//     "atlas": "sprites/performer-atlas",   a Sprite asset (PNG or Engine.Sprite)
//                                            that attachments cut regions from
//     "bones": [                             parents before children; a bone
//       {"name": "root"},                    without a parent is a root
//       {"name": "body", "parent": "root",
//        "position": [0, 1], "rotation": 0, "scale": [1, 1]}
//     ],
//     "slots": [                             draw order: back to front
//       {"name": "body", "bone": "body",
//        "attachment": "body",               shown when no skin says otherwise
//        "color": [1, 1, 1, 1]}              or "#rrggbb" / "#rrggbbaa"
//     ],
//     "attachments": {
//       "body": {"atlas": "sprites/other",   defaults to the skeleton's atlas
//                "region": [x, y, w, h],     pixels of the atlas sprite's own
//                                            rectangle, origin at its top-left;
//                                            default: the whole sprite
//                "offset": [0, 0],           centre, in the bone's space
//                "rotation": 0,              about the centre
//                "size": [w, h]}             default: region pixels divided by
//                                            the atlas sprite's pixelsPerUnit
//     },
//     "skins": {                             slot name -> attachment name, or
//       "default": {"hat": "cap"},           null to show nothing in that slot
//       "red": {"body": "body-red", "hat": null}
//     },
//     "animations": {
//       "idle": {"duration": 1,              default: the last key's time
//                "bones": {"body": {
//                  "translation": [{"time": 0, "value": [0, 0]},
//                                  {"time": 0.5, "value": [0, 0.1], "curve": "stepped"}],
//                  "rotation": [{"time": 0, "value": 0}, {"time": 1, "value": 30}],
//                  "scale": [{"time": 0, "value": [1, 1]}]}}}
//     }
//   }
//
// Which attachment a slot shows: the current skin's entry for the slot, else
// the "default" skin's entry, else the slot's own "attachment". The "default"
// skin always exists (empty when not written) and is the one a skeleton starts
// with. Translation and rotation keys are offsets from the bone's authored
// values and scale keys multiply its authored scale (see Animation.h); a key's
// curve ("linear", the default, or "stepped") says how it moves on to the next.
//
// A bad file is refused whole with a ContentError that names the file and the
// place, e.g. "skeletons/performer.skeleton.json: slots[2].bone: no bone 'arm'".

#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/Sprite.h"
#include "skeleton/Animation.h"

namespace Skeleton {

struct BoneData {
    std::string name;
    int parent = -1;  // an earlier bone, or -1
    Engine::Vec2 position;
    float rotation = 0;
    Engine::Vec2 scale{1, 1};
};

// A rectangle of an atlas shown on a bone: centred on `offset` in the bone's
// space, turned by `rotation`, `size` skeleton units large.
struct AttachmentData {
    std::string name;
    Engine::Handle<Engine::Sprite> atlas;
    Engine::Rect region;  // pixels of the atlas's texture (not of the sprite's rectangle)
    Engine::Vec2 offset;
    float rotation = 0;
    Engine::Vec2 size;
};

struct SlotData {
    std::string name;
    int bone = 0;
    int attachment = -1;  // shown when no skin says otherwise; -1 for none
    Engine::Color color = Engine::Color::White();
};

// Per slot: UNSET (the skin says nothing), HIDDEN, or an attachment index.
struct SkinData {
    static constexpr int UNSET = -2;
    static constexpr int HIDDEN = -1;
    std::string name;
    std::vector<int> slotAttachments;  // one per slot
};

// A loaded skeleton: shared by every instance and view that shows it, and
// never changed by them.
class SkeletonData : public Engine::Object {
public:
    static constexpr const char* TYPE_NAME = "Skeleton.SkeletonData";
    static constexpr const char* DEFAULT_SKIN = "default";

    // Data built in code must keep the rules the loader checks; Check() says
    // what is broken. Skins[0] is the "default" skin once loaded.
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<AttachmentData> attachments;
    std::vector<SkinData> skins;
    std::vector<Animation> animations;

    // Index or -1 / nullptr.
    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;
    int FindAttachment(std::string_view name) const;
    const SkinData* FindSkin(std::string_view name) const;
    const Animation* FindAnimation(std::string_view name) const;

    // The attachment index a slot shows under `skin` (nullptr: the default
    // skin alone), or -1 for none. See the precedence above.
    int ResolveAttachment(const SkinData* skin, int slot) const;

    // Throws std::invalid_argument naming the first broken rule: a parent that
    // is not an earlier bone, a slot on a missing bone or with a missing
    // attachment, a skin whose list does not match the slots, an animation key
    // on a missing bone, keys whose times do not increase.
    void Check() const;
};

}  // namespace Skeleton
