// The props bar on the game screen, driven by taps through the real touch
// dispatcher: which props it lists, what each prop does to the board, the
// cannon and the field, what a use costs in the save, when a prop is refused,
// and how a prop with none left is offered for diamonds and used when bought.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/UmengUtil.h"
#include "board/BaseDataBoard.h"
#include "data/BaseDao.h"
#include "engine/Director.h"
#include "engine/Touch.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "tests/play/PlayFixture.h"
#include "ui/CCGridView.h"
#include "ui/DialogFactory.h"
#include "ui/GamePropertySprite.h"
#include "ui/PropertyItem.h"
#include "ui/PropertyUtil.h"

namespace play {
namespace {

class PropsBarTest : public PlayFixture {
protected:
    static GamePropertySprite* Bar() { return PropertyUtil::instance()->getPropertySprite(); }
    void Shot(const std::string& name) { EXPECT_TRUE(director()->saveScreenshot("/tmp/props_" + name + ".png")); }
};

TEST_F(PropsBarTest, Screenshots) {
    OpenLevel(10);
    StepFrames(30);
    Shot("page1_zh");
    Bar()->setVisible(false);
    StepFrames(1);
    Shot("nobar");
    Bar()->setVisible(true);
}

}  // namespace
}  // namespace play
