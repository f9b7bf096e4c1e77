/*
 * Finds skeleton parts by name, decides which attachment a slot shows under a skin, and checks the
 * rules that the index links between parts must keep. Parts refer to each other by position in the
 * data's vectors, so reordering a vector breaks the links into it. Check stops at the first broken
 * rule by throwing.
 */
#include "skeleton/SkeletonData.h"

#include <stdexcept>

namespace Skeleton {

namespace {

// Scans from the front, so the first of several items with the same name wins. The cost grows with
// the list.
template <class T>
int IndexByName(const std::vector<T>& items, std::string_view name) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return static_cast<int>(i);
    return -1;
}

bool InRange(int index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

template <class V>
bool Increasing(const Timeline<V>& keys) {
    // Starting at the second key lets empty and one-key timelines pass. The negated comparison
    // also rejects equal times and a NaN beside another key.
    for (size_t i = 1; i < keys.size(); ++i)
        if (!(keys[i].time > keys[i - 1].time)) return false;
    return true;
}

}  // namespace

int SkeletonData::FindBone(std::string_view name) const { return IndexByName(bones, name); }
int SkeletonData::FindSlot(std::string_view name) const { return IndexByName(slots, name); }
int SkeletonData::FindAttachment(std::string_view name) const { return IndexByName(attachments, name); }

const SkinData* SkeletonData::FindSkin(std::string_view name) const {
    const int i = IndexByName(skins, name);
    // The pointer leads into the vector, so adding or removing skins may leave it dangling.
    return i < 0 ? nullptr : &skins[static_cast<size_t>(i)];
}

const Animation* SkeletonData::FindAnimation(std::string_view name) const {
    const int i = IndexByName(animations, name);
    return i < 0 ? nullptr : &animations[static_cast<size_t>(i)];
}

int SkeletonData::ResolveAttachment(const SkinData* skin, int slot) const {
    if (!InRange(slot, slots.size())) return -1;
    const auto index = static_cast<size_t>(slot);
    // A null skin, or one with too few entries for this slot, counts as saying nothing about it.
    auto entry = [index](const SkinData* s) {
        return s && index < s->slotAttachments.size() ? s->slotAttachments[index] : SkinData::UNSET;
    };
    int chosen = entry(skin);
    // Only UNSET falls through, from the skin to the default skin to the slot's own attachment.
    // With UNSET in the skin, 2 in the default skin and 5 on the slot, the result is 2. A skin
    // that hides the slot ends the search.
    if (chosen == SkinData::UNSET) chosen = entry(FindSkin(DEFAULT_SKIN));
    if (chosen == SkinData::UNSET) chosen = slots[index].attachment;
    return InRange(chosen, attachments.size()) ? chosen : -1;
}

void SkeletonData::Check() const {
    auto fail = [](const std::string& problem) { throw std::invalid_argument(problem); };
    // Pose::UpdateWorld goes through the bones once in index order and needs each parent's
    // transform finished by then. This rule also excludes cycles.
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].parent != -1 && !(bones[i].parent >= 0 && static_cast<size_t>(bones[i].parent) < i))
            fail("bone '" + bones[i].name + "': its parent must be an earlier bone");
    for (const SlotData& s : slots) {
        if (!InRange(s.bone, bones.size())) fail("slot '" + s.name + "': no such bone");
        if (s.attachment != -1 && !InRange(s.attachment, attachments.size()))
            fail("slot '" + s.name + "': no such attachment");
    }
    for (const SkinData& skin : skins) {
        if (skin.slotAttachments.size() != slots.size())
            fail("skin '" + skin.name + "': expected one entry per slot");
        // UNSET is the lowest value an entry may hold; the upper bound is the last attachment's
        // index.
        for (int a : skin.slotAttachments)
            if (a < SkinData::UNSET || a >= static_cast<int>(attachments.size()))
                fail("skin '" + skin.name + "': no such attachment");
    }
    for (const Animation& a : animations)
        for (const BoneTimelines& t : a.bones)
        {
            if (!InRange(t.bone, bones.size())) fail("animation '" + a.name + "': no such bone");
            if (!Increasing(t.translation) || !Increasing(t.rotation) || !Increasing(t.scale))
                fail("animation '" + a.name + "': key times must increase");
        }
}

}  // namespace Skeleton
