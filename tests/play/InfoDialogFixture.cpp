/*
 * Launches the game with the dialog sheets loaded and the profile read, and offers taps,
 * screenshots and stored values to the dialog tests. Sheets that do not exist are skipped. The
 * stored values come straight from the database, with -1 when there is no user.
 */
#include "tests/play/InfoDialogFixture.h"

#include "data/BaseDao.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"

namespace play {

void InfoDialogFixture::SetUp() {
    PlayFixture::SetUp();
    DataModel* model = DataModel::sharedDataModel();
    for (const char* sheet : {"game/dialog.plist", "game/gifts.plist", "game/base.plist", "map/level.plist"})
        if (eng::FileUtils::getInstance()->isFileExist(sheet)) model->LoadPlist(sheet);
    BaseData::sharedBaseData()->LoadUserInfo();
}

void InfoDialogFixture::TearDown() {
    PlayFixture::TearDown();
    DataModel::SetLanguage("zh");
}

void InfoDialogFixture::UseLanguage(const std::string& lang) {
    // The language is set between teardown and launch, because the string table is read at launch.
    // SetUp then loads the sheets and the profile again.
    PlayFixture::TearDown();
    DataModel::SetLanguage(lang);
    SetUp();
}

eng::Vec2 InfoDialogFixture::CentreOf(const eng::Node* node) {
    const eng::Size& s = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

void InfoDialogFixture::Screenshot(const std::string& name) {
    EXPECT_TRUE(director()->saveScreenshot("/tmp/info_" + name + ".png"));
}

float InfoDialogFixture::StoredCoins() const {
    DBUserInfoPtr user = BaseDao::instance()->QueryUserInfo();
    return user ? user->Coin : -1;
}

int InfoDialogFixture::StoredStreak() const {
    DBUserInfoPtr user = BaseDao::instance()->QueryUserInfo();
    return user ? user->ContinuousLogin : -1;
}

}  // namespace play
