#include "gameplay/OpenLevel.h"

#include <cstdlib>

#include "data/ConfigDao.h"
#include "data/RowReader.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrame.h"
#include "gameplay/GameLayerDialog.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "ui/BaseLayer.h"
#include "ui/DialogFactory.h"
#include "ui/NotificationNames.h"

namespace {

constexpr int kHostTag = 0x4C56;  // the host layer among the scene's children

// The layer the game screen is shown on, over whatever the scene already
// shows. While a level is open the scene's other children are hidden, as the
// level map hides itself under the game screen; leaving the level brings them
// back.
class DirectLevelHost : public BaseLayer {
public:
    static DirectLevelHost* create() { return eng::CreateWithInit<DirectLevelHost>(); }
    ~DirectLevelHost() override { eng::NotificationCenter::getInstance()->removeObserver(this, notify::kUpdateLevelLayerItem); }

    bool init() override {
        if (!BaseLayer::init()) return false;
        eng::NotificationCenter::getInstance()->addObserver(this, notify::kUpdateLevelLayerItem,
                                                            [this] { ShowOthers(true); });
        return true;
    }
    void ShowOthers(bool visible) {
        if (!getParent()) return;
        for (eng::Node* n : getParent()->getChildren())
            if (n != this) n->setVisible(visible);
    }
};

int CountRows(const std::string& sql) {
    int n = 0;
    bool read = data::ForEachRow(ConfigDao::sharedConfigDao()->Dao(), sql, [&n](const std::string& name, const char* text) {
        if (name == "n") n = std::atoi(text);
    });
    return read ? n : 0;
}

// What the start screen loads for the game screen: its sheets, its animations
// and the sound effects. Loading twice is harmless: the caches keep the first.
void LoadGameScreenResources() {
    DataModel* model = DataModel::sharedDataModel();
    for (const char* sheet : {"game/bubble.plist", "game/game.plist", "game/game_up.plist", "game/game_down.plist",
                              "game/property.plist"})
        model->LoadPlist(sheet);
    eng::AnimationCache* anims = eng::AnimationCache::getInstance();
    for (const char* file : {"game/anim/bubble_animations.plist", "game/anim/container_animations.plist",
                             "game/anim/cat_animations.plist", "game/anim/property_effect_animations.plist"})
        anims->addAnimationsWithFile(file);
    AudioEffectManager* audio = AudioEffectManager::instance();
    for (int group : {3, 5, 7}) audio->LoadAudioResources(group);
}

}  // namespace

int ConfiguredLevelCount() { return CountRows("SELECT COUNT(DISTINCT level) AS n FROM LevelConfig"); }

bool OpenLevelDirectly(int level, std::string& error) {
    const bool none[4] = {false, false, false, false};
    return OpenLevelDirectly(level, none, error);
}

bool OpenLevelDirectly(int level, const bool (&startItems)[4], std::string& error) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) {
        error = "cannot open a level: the game has not launched";
        return false;
    }
    const int count = ConfiguredLevelCount();
    if (count <= 0) {
        error = "cannot open a level: the configuration database has no levels or cannot be read";
        return false;
    }
    if (level < 1 || level > count) {
        error = "no level " + std::to_string(level) + ": the configuration database has levels 1 to " +
                std::to_string(count);
        return false;
    }
    if (CountRows(data::SqlFormat("SELECT COUNT(*) AS n FROM LevelConfig WHERE level=%d", level)) < 1) {
        error = "no level " + std::to_string(level) + " in the configuration database";
        return false;
    }

    // A level already on screen is left first, as its pause dialog would: the
    // screen is cleaned up and the map counts it closed before it opens again.
    if (GameLayerDialog* open = DialogFactory::GetInstance()->getGameLayerDialog())
        if (open->getParent()) DialogFactory::GetInstance()->CancelGameLayerDialog();

    LoadGameScreenResources();
    // The profile as the level map has it when a level is picked.
    BaseData* profile = BaseData::sharedBaseData();
    profile->LoadUserInfo();
    profile->LoadUserLevelDatas();
    profile->setCurrentLevel(level);
    profile->setEnterLevel(level);
    for (int i = 0; i < 4; ++i) profile->StartPropertyFlags[i] = startItems[i];

    auto* host = dynamic_cast<DirectLevelHost*>(scene->getChildByTag(kHostTag));
    if (!host) {
        host = DirectLevelHost::create();
        if (!host) {
            error = "cannot open a level: the screen layer could not be made";
            return false;
        }
        scene->addChild(host, 1, kHostTag);
    }
    DialogFactory::GetInstance()->ShowGameLayerDialog(host);
    GameLayerDialog* screen = DialogFactory::GetInstance()->getGameLayerDialog();
    if (!screen || screen->getParent() != host) {
        error = "cannot open level " + std::to_string(level) + ": the game screen could not be shown";
        return false;
    }
    host->ShowOthers(false);
    eng::Log("opened level %d directly", level);
    return true;
}
