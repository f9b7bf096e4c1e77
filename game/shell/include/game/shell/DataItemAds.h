#pragma once

#include <map>
#include <memory>
#include <string>

#include "framework/core/KDataBlock.h"
#include "framework/core/KValue.h"
#include "framework/core/ObjectGraph.h"
#include "game/shell/ItemAdsConfigData.h"

namespace Game {

// The sounds' locks, keyed by skin, and the version of the remote lock list
// they came from (-1: none applied yet).
class DataItemAds : public Korvel::Framework::KDataBlock<DataItemAds> {
public:
    static constexpr const char* TYPE_NAME = "Game.DataItemAds";

    // The entry for `key`, added unlocked when there is none, so a sound that
    // no list mentions plays freely. The reference stays valid for the block's
    // life: entries are never removed.
    static ItemAdsConfigData& Get(const std::string& key);
    static Korvel::Framework::KValue<int>& versionLocal() { return *instance()._versionLocal; }

    void BindFields(Korvel::Framework::ObjectGraphVisitor& v);

protected:
    void OnInit() override;

private:
    std::map<std::string, ItemAdsConfigData> _datas;
    std::unique_ptr<Korvel::Framework::KValue<int>> _versionLocal;
};

}  // namespace Game
