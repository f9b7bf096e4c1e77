#include "game/shell/DataItemAds.h"

namespace Game {

ItemAdsConfigData& DataItemAds::Get(const std::string& key) {
    // try_emplace leaves an existing entry as it is and adds an unlocked one otherwise.
    return instance()._datas.try_emplace(key).first->second;
}

void DataItemAds::BindFields(Korvel::Framework::ObjectGraphVisitor& v) {
    v.Field("_datas", _datas);
    v.Field("_versionLocal", _versionLocal);
}

void DataItemAds::OnInit() {
    if (!_versionLocal) _versionLocal = std::make_unique<Korvel::Framework::KValue<int>>(-1);
}

}  // namespace Game
