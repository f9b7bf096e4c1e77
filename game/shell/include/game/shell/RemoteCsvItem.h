#pragma once

#include <string>
#include <vector>

#include "engine/FieldVisitor.h"
#include "game/shell/RemoteCSV.h"

namespace Game {

// The sounds' lock list: rows of (skin, locked) written into DataItemAds,
// which the tray reads. The authored rows are the built-in list; a newer list
// overwrites the rows it names, also locks a player opened with a reward.
//
// The CSV has no header and no quoting: each line holds groups of three
// comma-separated fields, skin, a true/false word (any letter case, spaces
// around it allowed) and one ignored field. A group with an empty skin is
// skipped. The first group that does not read (no second field, a second
// field that is not a boolean word) ends the parse; the rows before it stay.
class RemoteCsvItem : public RemoteCSV {
    ENGINE_COMPONENT(Game.RemoteCsvItem)

public:
    struct Config {
        std::string itemID;
        bool isAds = false;

        void BindFields(Engine::FieldVisitor& v) {
            v.Field("itemID", itemID);
            v.Field("isAds", isAds);
        }
        bool operator==(const Config&) const = default;
    };

    const std::vector<Config>& Configs() const { return configs; }

    int _versionLocal() const override;
    void Set_versionLocal(int version) override;
    int _versionRemote() const override;
    void ParseCSV(const std::string& data) override;
    bool SaveRemoteData() override;

    void BindFields(Engine::FieldVisitor& v) override;

    std::vector<Config> configs;
};

// Registers the remote lists, and what keeps them across scene changes, with the content loader.
void RegisterRemoteCsvTypes();

}  // namespace Game
