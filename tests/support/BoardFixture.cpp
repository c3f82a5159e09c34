/*
 * Turns rows of text into a live bubble board on the headless engine and plays shots on it. SetUp
 * clears the game's singletons, then sets up a temporary writable folder, plain sprite frames, two
 * layers and a default level. Build fills the page layer and the board singleton's dictionary from
 * the text. Land and Fire both begin with LoadCannon: Land puts the shot straight into a cell and
 * resolves it, while Fire steps frames until its flight is over. Since the board lives in
 * singletons, they are reset both before and after a test.
 */
#include "tests/support/BoardFixture.h"

#include <SDL.h>

#include <algorithm>
#include <sstream>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BubbleFactory.h"
#include "bubbles/BombBubble.h"
#include "bubbles/BubbleFlight.h"
#include "bubbles/NormalBubble.h"
#include "bubbles/RainbowBubble.h"
#include "bubbles/ThunderBubble.h"
#include "data/BaseDao.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "tutorial/TeachUtil.h"
#include "gameplay/LevelLifeCycle.h"
#include "engine/Texture2D.h"
#include "gameplay/Box2dUtil.h"
#include "progress/HealthUtil.h"
#include "ui/PropertyUtil.h"
#include "ui/HealthBar.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameView.h"
#include "gameplay/ReplaySession.h"
#include "media/AudioEffectManager.h"
#include "progress/BaseData.h"
#include "ui/DialogFactory.h"
#include "ui/StartLayerDialog.h"

namespace testsupport {

namespace {

// Holds each of 1 to 8 exactly once, so a shown colour has one map code and MapCodeFor can search
// it backwards. It has to agree with the factory's own shuffle, or boards come out in other
// colours than their text says.
constexpr int kShuffle[8] = {2, 6, 5, 4, 3, 7, 1, 8};

const char* const kFrameNames[] = {
    "bubble_default.png", "bubble_1.png", "bubble_2.png", "bubble_3.png", "bubble_4.png", "bubble_5.png",
    "bubble_6.png", "bubble_7.png", "bubble_8.png", "bubble_rainbow.png", "bubble_stone.png",
    "bubble_curse.png", "bubble_curse_burst.png", "bubble_blast.png", "bubble_blast_meng.png",
    "bubble_venom.png", "venom.png", "bubble_bomb.png", "bubble_bomb_huohua.png", "bubble_thunder.png",
    "bubble_thunder_overlay_01.png", "boml_bubble_effec1.png", "bubble_ice.png", "bubble_densefog.png",
    "bubble_time_num_5.png", "deduction.png", "bubble_shield.png", "bubble_no.png", "small_star.png",
    "bumper_default.png", "bumper1.png", "bumper2.png", "bumper3.png", "bubble_mulitple_1.png", "bubble_mulitple_2.png", "bubble_mulitple_3.png", "bubble_mulitple_4.png",
};

// Splits on runs of whitespace, so the indent of an odd row or a doubled space does not add a
// cell.
std::vector<std::string> Tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string t;
    while (in >> t) out.push_back(t);
    return out;
}

}  // namespace

// Tries the flying kinds one by one. A null bubble fails each cast and gives null too. The result
// points into the bubble, so it is good only while the bubble lives.
const BubbleFlight* FlightOf(const BaseBubble* b) {
    if (auto* n = dynamic_cast<const NormalBubble*>(b)) return &n->getFlight();
    if (auto* r = dynamic_cast<const RainbowBubble*>(b)) return &r->getFlight();
    if (auto* m = dynamic_cast<const BombBubble*>(b)) return &m->getFlight();
    if (auto* t = dynamic_cast<const ThunderBubble*>(b)) return &t->getFlight();
    return nullptr;
}

// All names share one small plain texture, so bubbles can be made without the real art. It needs a
// running backend and has to be called again after the sprite frame cache is reset.
void RegisterBubbleFrames() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 58, 58, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 200, 255, 255));
    eng::Texture2D* texture = eng::Texture2D::createWithSurface(surface);
    SDL_FreeSurface(surface);
    if (!texture) return;
    auto* cache = eng::SpriteFrameCache::getInstance();
    for (const char* name : kFrameNames) cache->addSpriteFrame(eng::SpriteFrame::create(texture, eng::Rect(0, 0, 58, 58)), name);
    // The upper bound is included: the names run from bubble_blast_num_0.png to
    // bubble_blast_num_10.png.
    for (int i = 0; i <= 10; ++i)
        cache->addSpriteFrame(eng::SpriteFrame::create(texture, eng::Rect(0, 0, 58, 58)),
                              "bubble_blast_num_" + std::to_string(i) + ".png");
    // A rectangle of its own, so a test can tell the animal's face from the stone under it.
    cache->addSpriteFrame(eng::SpriteFrame::create(texture, eng::Rect(1, 1, 56, 56)), "bubble_animal.png");
}

// Runs at both ends of a test. A new singleton with state that outlives a level belongs in this
// list, or one test's leftovers reach the next.
void ResetGameSingletons() {
    // First: the lesson layer and the props bar leave the game layer while that still stands.
    TeachUtil::ResetForTest();
    PropertyUtil::ResetForTest();
    GameView::ResetForTest();
    BaseDataBoard::ResetBoardForTest();
    BaseData::ResetForTest();
    BaseDao::ResetForTest();
    Box2dUtil::ResetForTest();
    BubbleFactory::ResetForTest();
    GameControl::ResetForTest();
    LevelLifeCycle::ResetForTest();
    DialogFactory::ResetForTest();
    AudioEffectManager::ResetForTest();
    Util::ResetForTest();
    // The level map's lives bar keeps its nodes across levels; a new engine needs new ones.
    HealthBar::ResetForTest();
    HealthUtil::ResetForTest();
    StartLayerDialog::ResetForTest();
    ReplaySession::Reset();
}

void BoardFixture::SetUp() {
    HeadlessFixture::SetUp();
    // The bubbles' art and fonts are not loaded here; their log lines are noise.
    eng::SetLogQuiet(true);
    ResetGameSingletons();
    // Has to follow the base SetUp, which resets FileUtils and would drop the path. The folder
    // goes away with the fixture.
    eng::FileUtils::getInstance()->setWritablePath(dataDir_.path());
    Util::sharedUtil()->InitData();
    RegisterBubbleFrames();
    pageLayer_ = eng::Layer::create();
    effectLayer_ = eng::Layer::create();
    scene()->addChild(pageLayer_, 3);
    scene()->addChild(effectLayer_, 5);
    BubbleFactory::sharedBubbleFactory()->setColorFactor(kColorFactor);
    // Gives a test that never calls SetLevel a level of 30 shots with the default thresholds.
    SetLevel(30);
}

// The game singletons go while the scene and its layers still stand; the base class then takes
// down the engine. The layer pointers are only borrowed from the scene, so they are cleared, not
// freed.
void BoardFixture::TearDown() {
    ResetGameSingletons();
    pageLayer_ = nullptr;
    effectLayer_ = nullptr;
    level_.reset();
    HeadlessFixture::TearDown();
    // Last, so that log lines from the teardown itself stay quiet as well.
    eng::SetLogQuiet(false);
}

// Makes a new record on each call, so nothing carries over from the level set before. The fixture
// and BaseData share that record, and the board is left as it is.
void BoardFixture::SetLevel(int shots, float star1, float star2, float star3, int passType, int levelNumber) {
    level_ = LevelData::create();
    level_->setLevel(levelNumber);
    level_->setShootBubbleCount(shots);
    level_->setStar1Score(star1);
    level_->setStar2Score(star2);
    level_->setStar3Score(star3);
    level_->setPassType(passType);
    BaseData::sharedBaseData()->setLevelData(level_);
    BaseData::sharedBaseData()->setCurrentLevel(levelNumber);
}

// Runs the shuffle backwards by trying each code. With colour factor 3, shown colour 1 sits at
// index 6 of the table, and (3 + 3) % 8 is 6, so its code is 3. A colour outside 1 to 8 gives 0.
int BoardFixture::MapCodeFor(int shown) {
    for (int code = 1; code <= 8; ++code)
        if (kShuffle[(code + kColorFactor) % 8] == shown) return code;
    return 0;
}

BaseDataBoard* BoardFixture::board() const { return BaseDataBoard::sharedBaseDataBoard(); }

BaseBubble* BoardFixture::At(int row, int col) const { return board()->GetBubble(row, col); }

// Works in two passes: the text becomes level attributes, then the factory makes bubbles from
// those, as it would for a level file. A string's index is its row and a token's index its column.
void BoardFixture::Build(const std::vector<std::string>& rows) {
    BaseDataBoard* b = board();
    b->ResetData();
    // A new board is a new level: how the last one ended is forgotten.
    GameView::sharedGameView()->ResetLevelEnd();
    pageLayer_->removeAllChildrenWithCleanup(true);
    pageLayer_->setPosition(0, 0);
    BubbleFactory* factory = BubbleFactory::sharedBubbleFactory();
    // MapCodeFor is right only under this factor, so it is set again in case a test has changed
    // it.
    factory->setColorFactor(kColorFactor);
    Util* util = Util::sharedUtil();
    auto map = LevelData::create();
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<std::string> cells = Tokens(rows[r]);
        for (size_t c = 0; c < cells.size(); ++c) {
            std::string code = cells[c];
            if (code == ".") code = "0";
            // A lone "1" becomes "1,1" here, and the colour step below turns that into "1,3". A
            // lone "9" is left alone and reads as type 9 without a colour.
            if (code.size() == 1 && code[0] >= '1' && code[0] <= '8') code = "1," + code;
            // Coloured kinds carry the shown colour; write the map code behind it.
            int type = 0, color = 0, state = 0;
            std::sscanf(code.c_str(), "%d,%d,%d", &type, &color, &state);
            // Fields missing from the text stay 0. Only types 1, 6 and 7 have their colour
            // translated: "6,2,1" becomes "6,5,1", while other types go through as written.
            if ((type == 1 || type == 6 || type == 7) && color >= 1 && color <= 8) {
                code = std::to_string(type) + "," + std::to_string(MapCodeFor(color));
                if (state) code += "," + std::to_string(state);
            }
            map->SetBubbleAttribute(static_cast<int>(r), static_cast<int>(c), code.c_str());
        }
    }
    // Stays 0 for an empty board, which then still counts row 0 as its current row.
    int largest = 0;
    for (const BubbleAttributePtr& a : map->getBubbleAtArray()) {
        BaseBubble* bubble = factory->GetBubble(a.get(), pageLayer_, effectLayer_);
        if (!bubble) continue;
        bubble->setPosition(util->GetBubbleCCPoint(bubble->getRow(), bubble->getCol()));
        bubble->setScale(util->getScaleX());
        pageLayer_->addChild(bubble, 3);
        b->getBubbleDictionary()->setObject(bubble, BaseBubble::Key(bubble->getRow(), bubble->getCol()));
        largest = std::max(largest, bubble->getRow());
    }
    // The board's own scans come after the dictionary is full and the lowest row is known, and
    // play is switched on once they are done.
    b->setCurrentRow(largest);
    b->CheckBlastBubble();
    b->GetVacantPosition();
    b->GetCurrentRowIndex();
    b->setIsPlayingGame(true);
}

// The colour goes to the factory as given, without MapCodeFor. Returns null, with the ready bubble
// unchanged, when the factory makes no shot.
BaseBubble* BoardFixture::LoadCannon(int type, int color) {
    auto a = BubbleAttribute::create();
    a->setType(type);
    a->setColor(color);
    BaseBubble* shot = BubbleFactory::sharedBubbleFactory()->GetShootBubble(a.get(), pageLayer_, effectLayer_);
    if (!shot) return nullptr;
    Util* util = Util::sharedUtil();
    shot->setScale(util->getScaleX());
    // The shot is a child of the page layer, so the layer's offset is taken off to keep it at the
    // cannon on screen. With the layer moved down by 100, the shot sits 100 higher inside it.
    shot->setPosition(util->GetCCPoint(320, 200) - pageLayer_->getPosition());
    pageLayer_->addChild(shot, 3);
    board()->setCurrentReadyBubble(shot);
    return shot;
}

BaseBubble* BoardFixture::Land(int type, int color, int row, int col) {
    BaseBubble* shot = LoadCannon(type, color);
    if (!shot) return nullptr;
    // Holds the shot through the resolving below, which may take it off its layer.
    eng::RefPtr<BaseBubble> keep(shot);
    shot->setPosition(Util::sharedUtil()->GetBubbleCCPoint(row, col));
    shot->setRowCol(row, col);
    // Normal and rainbow shots take up their cell before the hit is resolved; bombs and thunder
    // are resolved without an entry in the dictionary.
    if (type == 1 || type == 9) board()->getBubbleDictionary()->setObject(shot, BaseBubble::Key(row, col));
    board()->HitedBubble();
    return shot;
}

// The target is a screen point and is moved into the page layer's coordinates, like the cannon's
// position. Kinds without a flight skip the loop and get just the two closing frames.
BaseBubble* BoardFixture::Fire(int type, int color, const eng::Vec2& target) {
    BaseBubble* shot = LoadCannon(type, color);
    if (!shot) return nullptr;
    eng::RefPtr<BaseBubble> keep(shot);
    // The shot's own update flies it; its end-of-flight call-back runs as an
    // action on the frame after the path is used up.
    shot->BubbleEmission(target - pageLayer_->getPosition(), 0);
    // Points into the shot, which the reference above keeps alive while frames run. The limit of
    // 1000 frames, under 17 seconds of play, stops a path that never empties from hanging the
    // test.
    const BubbleFlight* flight = FlightOf(shot);
    int frames = 0;
    while (flight && !flight->getPath()->empty() && frames++ < 1000) StepFrames(1);
    StepFrames(2);
    return shot;
}

// Covers row 0 down to the current row, that row included, so a board without bubbles still gives
// a line of dots.
std::string BoardFixture::Dump() const {
    std::string out;
    const int rows = board()->getCurrentRow();
    for (int r = 0; r <= rows; ++r) {
        // Even rows have 11 cells and odd rows 10, as they are shifted against each other.
        for (int c = 0; c < 11 - (r % 2); ++c) {
            BaseBubble* b = At(r, c);
            if (c) out += ' ';
            if (!b)
                out += '.';
            else
                out += std::to_string(static_cast<int>(b->getbubbleType())) + "," +
                       std::to_string(static_cast<int>(b->getbubbleColor()));
        }
        out += '\n';
    }
    return out;
}

// Folds in one byte at a time, so order counts. Unsigned overflow wraps by definition, and reading
// bytes as unsigned char keeps those above 127 from being sign-extended; the result is therefore
// the same on each platform.
uint64_t BoardFixture::Hash(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : text) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace testsupport
