// The board half of the game data. Sections: the shared instance and level
// reset; geometry on the board; resolving a shot; special hits and board
// effects; the cannon and the waiting bubble; the level outcome.
#include "board/BaseDataBoard.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "board/RowColObject.h"
#include "board/TextFormat.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BombBubble.h"
#include "data/BaseDao.h"
#include "engine/Action.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "gameplay/Box2dUtil.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameView.h"
#include "gameplay/LevelLifeCycle.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "progress/Economy.h"
#include "tutorial/TeachUtil.h"

namespace {

BaseDataBoard* g_standaloneBoard = nullptr;

// Once the profile class carries the board half, the board is the profile
// singleton itself; until then the board keeps an instance of its own.
template <class Profile>
BaseDataBoard* BoardInstance() {
    if constexpr (std::is_base_of_v<BaseDataBoard, Profile>) {
        return Profile::sharedBaseData();
    } else {
        if (!g_standaloneBoard) g_standaloneBoard = new BaseDataBoard();
        return g_standaloneBoard;
    }
}

GameView* View() { return GameView::sharedGameView(); }

}  // namespace

// ==== shared instance and level reset ====

BaseDataBoard* BaseDataBoard::sharedBaseDataBoard() { return BoardInstance<BaseData>(); }

void BaseDataBoard::ResetBoardForTest() {
    delete g_standaloneBoard;
    g_standaloneBoard = nullptr;
}

BaseDataBoard::BaseDataBoard()
    : BubbleDictionary(eng::IntDictionary::create()),
      BumperArray(eng::RefArray::create()),
      BlastBubbleArray(eng::RefArray::create()) {
    BubbleDictionary->retain();
    BumperArray->retain();
    BlastBubbleArray->retain();
}

BaseDataBoard::~BaseDataBoard() {
    CollidedBubble.reset();
    if (CurrentReadyBubble) CurrentReadyBubble->release();
    if (WaiteBubble) WaiteBubble->release();
    BubbleDictionary->release();
    BumperArray->release();
    BlastBubbleArray->release();
}

void BaseDataBoard::setCurrentReadyBubble(BaseBubble* b) {
    if (b) b->retain();
    if (CurrentReadyBubble) CurrentReadyBubble->release();
    CurrentReadyBubble = b;
}

void BaseDataBoard::setWaiteBubble(BaseBubble* b) {
    if (b) b->retain();
    if (WaiteBubble) WaiteBubble->release();
    WaiteBubble = b;
}

void BaseDataBoard::ResetData() {
    Box2dUtil::sharedBox2dUtil()->InitBox2d();
    BubbleDictionary->removeAllObjects();
    BumperArray->removeAllObjects();
    BlastBubbleArray->removeAllObjects();
    setWaiteBubble(nullptr);
    CollidedBubble.reset();
    CurrentRow = 10;
    IsPlayingGame = false;
    IsCurseing = false;
    IsUsedLineProperty = false;
    IsUsedShieldProperty = false;
    IsUsedGuardnetProperty = false;
    IsUsedTelescopeProperty = false;
    IsBlastGoneOff = false;
    AllScore = 0;
    BatterCount = 0;
    VacantPositionCount = 0;
    IsExchangeBubble = true;
    HasBurst = false;
}

LevelDataPtr BaseDataBoard::BoardLevelData() const { return BaseData::sharedBaseData()->getLevelData(); }

int BaseDataBoard::BoardCurrentLevel() const { return BaseData::sharedBaseData()->getCurrentLevel(); }

int BaseDataBoard::ShotsLeft() const {
    LevelDataPtr level = BoardLevelData();
    return level ? level->getShootBubbleCount() : 0;
}

float BaseDataBoard::PointsPerBubble() const {
    return 10.0f + 5.0f * static_cast<float>(std::max(BatterCount, 1) - 1);
}

std::vector<eng::RefPtr<BaseBubble>> BaseDataBoard::SnapshotBubbles() const {
    std::vector<eng::RefPtr<BaseBubble>> out;
    out.reserve(BubbleDictionary->count());
    for (const auto& e : BubbleDictionary->entries()) out.emplace_back(static_cast<BaseBubble*>(e.value));
    return out;
}

// ==== geometry on the board ====

bool BaseDataBoard::IsCollision(const eng::Vec2& point, int mode) {
    CollidedBubble.reset();
    Util* util = Util::sharedUtil();
    const float r = 29.0f * util->getScaleX();
    if (point.y > util->GetTopLine() - r) return true;
    // Two radii apart along either axis nothing can touch: most of the board
    // is passed over before the exact test, which a traced shot asks for at
    // every step against every bubble.
    const float reach = r + r;
    for (const auto& e : BubbleDictionary->entries()) {
        auto* b = static_cast<BaseBubble*>(e.value);
        const eng::Vec2& c = b->getPosition();
        if (std::fabs(c.x - point.x) >= reach || std::fabs(c.y - point.y) >= reach) continue;
        if (util->IsCollisionWithBubble(c, r, point, r, mode)) {
            CollidedBubble = b;
            return true;
        }
    }
    return false;
}

bool BaseDataBoard::IsHaveBubble(int row, int col) const {
    if (!BubbleDictionary) return false;
    return BubbleDictionary->objectForKey(BaseBubble::Key(row, col)) != nullptr;
}

BaseBubble* BaseDataBoard::GetBubble(int row, int col) const {
    return BubbleDictionary->get<BaseBubble>(BaseBubble::Key(row, col));
}

int BaseDataBoard::GetCurrentRowIndex() {
    int lowest = 0;
    for (const auto& e : BubbleDictionary->entries()) lowest = std::max(lowest, static_cast<BaseBubble*>(e.value)->getRow());
    CurrentRow = lowest + 1;
    return CurrentRow;
}

// ==== resolving a shot ====

void BaseDataBoard::HitedBubble() {
    LevelLifeCycle::shared()->ShotLanded();
    if (BaseBubble* shot = CurrentReadyBubble) {
        eng::RefPtr<BaseBubble> keep(shot);
        switch (shot->getbubbleType()) {
            case BubbleType::Normal:
            case BubbleType::Rainbow:
                NormalHitedBubble();
                break;
            case BubbleType::Bomb:
                BombHitedBubble();
                break;
            case BubbleType::Thunder:
                ThunderHitedBubble();
                break;
            default:
                break;
        }
    }
    CheckBlastBubble();
}

void BaseDataBoard::NormalHitedBubble() {
    eng::RefPtr<BaseBubble> shot(CurrentReadyBubble);
    if (!shot) return;
    HasBurst = false;
    // A shot snapped sideways onto its cell after touching a bubble is judged
    // without the curse of the cursed bubbles around it.
    const bool wideSnap = CollidedBubble && CollidedBubble->getbubbleType() != BubbleType::Cursed &&
                          shot->getIsBigAdjustPoint();
    eng::RefPtr<eng::RefArray> around(GetHitedBubble());
    if (!around->empty()) {
        if (!wideSnap) {
            for (size_t i = 0; i < around->count(); ++i) {
                auto* b = around->at<BaseBubble>(i);
                if (b->getbubbleType() != BubbleType::Cursed) continue;
                eng::RefPtr<BaseBubble> keep(b);
                int n = 0;
                b->BubbleHited(n);
                around->removeObjectAtIndex(i);
                break;
            }
        }
        eng::RefPtr<eng::RefArray> chosen(eng::RefArray::create());
        bool matched = false;
        for (size_t i = 0; i < around->count(); ++i) {
            auto* b = around->at<BaseBubble>(i);
            if (wideSnap && b->getbubbleType() == BubbleType::Cursed) continue;
            int n = 0;
            b->BubbleHited(n);
            if (GetChoiseBubble(n, chosen)) matched = true;
        }
        HideChoiseBubble(chosen);
        if (matched) {
            AudioEffectManager::instance()->PlayComboEffect(BatterCount);
            CancleBubbleChoise();
            return;
        }
    }
    ShakeAroundBubble();
    AudioEffectManager::instance()->PlayAudioEffect(kSoundUnhitBubble);
    CancleBubbleChoise();
}

eng::RefArray* BaseDataBoard::GetHitedBubble() {
    eng::RefArray* out = eng::RefArray::create();
    BaseBubble* shot = CurrentReadyBubble;
    if (!shot) return out;
    int rows[6], cols[6];
    int n = Util::sharedUtil()->AroundCells(shot->getRow(), shot->getCol(), rows, cols);
    for (int i = 0; i < n; ++i) {
        BaseBubble* b = GetBubble(rows[i], cols[i]);
        if (!b) continue;
        bool seen = false;
        for (eng::Ref* r : *out) seen = seen || static_cast<BaseBubble*>(r)->getbubbleColor() == b->getbubbleColor();
        if (!seen) out->addObject(b);
    }
    return out;
}

void BaseDataBoard::ChoiceBubble(int row, int col, int& count, BubbleColor color) {
    if (BaseBubble* b = GetBubble(row, col)) b->BubbleChoice(count, color);
}

void BaseDataBoard::ChoiceBubble(eng::RefArray* cells, int& count, BubbleColor color) {
    if (!cells) return;
    for (eng::Ref* r : *cells) {
        auto* cell = static_cast<RowColObject*>(r);
        ChoiceBubble(cell->getRow(), cell->getCol(), count, color);
    }
}

bool BaseDataBoard::GetChoiseBubble(int count, eng::RefArray* chosen) {
    if (count >= 3 && BubbleDictionary) {
        HasBurst = true;
        ++BatterCount;
        // The lowest rows first, so the burst runs up the board.
        for (int r = CurrentRow; r >= 0; --r) {
            for (int c = 0; c <= 10; ++c) {
                BaseBubble* b = GetBubble(r, c);
                if (b && b->getIsSelect()) chosen->addObject(b);
            }
        }
        return true;
    }
    for (const auto& e : BubbleDictionary->entries()) {
        auto* b = static_cast<BaseBubble*>(e.value);
        if (!b->getIsSelect()) continue;
        bool inChosen = false;
        for (eng::Ref* r : *chosen) {
            auto* c = static_cast<BaseBubble*>(r);
            inChosen = inChosen || (c->getRow() == b->getRow() && c->getCol() == b->getCol());
        }
        if (!inChosen) b->setIsSelect(false);
    }
    return false;
}

void BaseDataBoard::HideChoiseBubble(eng::RefArray* chosen) {
    const size_t n = chosen ? chosen->count() : 0;
    if (n == 0) return;
    float step = 0.03f - 0.005f * static_cast<float>(n / 3);
    if (!(step > 0)) step = 0.005f;
    // Every bubble is credited once per member of its group: N * N * p in all.
    for (size_t pass = 0; pass < n; ++pass) {
        for (size_t j = 0; j < n; ++j) {
            auto* b = chosen->at<BaseBubble>(j);
            float p = PointsPerBubble();
            View()->UpdateScore(p);
            b->ShowScoreSprite(p);
            b->HideWasChoiecd(static_cast<float>(j) * step);
        }
    }
    FullBubbleHandle(CheckVacantPosition());
    if (BatterCount >= 2) {
        const char* fmt = DataModel::sharedDataModel()->GetString("lianji_count");
        eng::Vec2 at = CurrentReadyBubble ? CurrentReadyBubble->getPosition() : eng::Vec2();
        View()->ShowBatterCountNotice(FormatWithInt(fmt, BatterCount), at);
    }
}

void BaseDataBoard::FullBubbleHandle(bool skipCheck) {
    if (!skipCheck) {
        for (int c = 0; c <= 10; ++c) {
            if (BaseBubble* b = GetBubble(0, c)) {
                eng::RefPtr<BaseBubble> keep(b);
                b->BubbleCheckFall();
            }
        }
    }
    HideFallBubble();
}

void BaseDataBoard::CheckFullBubble(eng::RefArray* cells) {
    if (!cells) return;
    for (eng::Ref* r : *cells) {
        auto* cell = static_cast<RowColObject*>(r);
        if (BaseBubble* b = GetBubble(cell->getRow(), cell->getCol())) b->BubbleCheckFall();
    }
}

void BaseDataBoard::HideFallBubble() {
    bool fell = false;
    for (auto& b : SnapshotBubbles()) {
        if (!b->getIsWillFall()) continue;
        // A bubble taken off the board by an earlier fall in this pass is not dropped twice.
        if (GetBubble(b->getRow(), b->getCol()) != b.get()) continue;
        if (b->getRow() == 0) View()->ShowVacantPositionSprite(b->getCol());
        b->BubbleFall();
        fell = true;
    }
    if (fell) View()->UpdateBox2d();
    for (const auto& e : BubbleDictionary->entries()) static_cast<BaseBubble*>(e.value)->setIsWillFall(true);
    if (IsCurseing) return;
    if (IsPlayingGame) {
        int shots = ShotsLeft();
        if (fell || shots > 0 || shots == kUnlimitedShots) return;
        View()->GameResultHandle();
        return;
    }
    if (fell)
        View()->ShakeGameLayer();
    else
        View()->GameResultHandle();
}

void BaseDataBoard::ShakeAroundBubble() {
    BaseBubble* shot = CurrentReadyBubble;
    if (!shot) return;
    int rows[6], cols[6];
    int n = Util::sharedUtil()->AroundCells(shot->getRow(), shot->getCol(), rows, cols);
    for (int i = 0; i < n; ++i)
        if (BaseBubble* b = GetBubble(rows[i], cols[i])) b->ShakeBubble(0.1f);
    shot->ShakeBubble(0.1f);
}

void BaseDataBoard::CancleBubbleChoise() {
    for (const auto& e : BubbleDictionary->entries()) static_cast<BaseBubble*>(e.value)->setIsSelect(false);
    View()->UpdateBubbleShow(true);
    if (HasBurst) {
        View()->AddBumperSprite();
        return;
    }
    View()->ReduceBumperSprite();
    BatterCount = 0;
    int shots = ShotsLeft();
    if (shots <= 0 && shots != kUnlimitedShots && !IsCurseing) View()->GameResultHandle();
}

// ==== special hits and board effects ====

void BaseDataBoard::BombHitedBubble() {
    eng::RefPtr<BaseBubble> shot(CurrentReadyBubble);
    if (!shot) return;
    int rows[6], cols[6];
    int n = Util::sharedUtil()->AroundCells(shot->getRow(), shot->getCol(), rows, cols);
    for (int i = 0; i < n; ++i) {
        BaseBubble* b = GetBubble(rows[i], cols[i]);
        if (!b) continue;
        eng::RefPtr<BaseBubble> keep(b);
        float p = PointsPerBubble();
        View()->UpdateScore(p);
        b->ShowScoreSprite(p);
        b->HideUI();
    }
    if (auto* bomb = dynamic_cast<BombBubble*>(shot.get())) bomb->ShowBombEffect();
    FullBubbleHandle(CheckVacantPosition());
    View()->UpdateBubbleShow(true);
}

void BaseDataBoard::ThunderHitedBubble() {
    eng::RefPtr<BaseBubble> shot(CurrentReadyBubble);
    if (!shot) return;
    AudioEffectManager::instance()->PlayAudioEffect(kSoundThunderBubble);
    shot->ShowThunderHideEffect(0);
    const int r = shot->getRow();
    int c = shot->getCol();
    // The strike runs up the diagonal towards the upper left and stops at the first gap.
    for (int k = 1; r - k >= 0; ++k) {
        const int n = r - k;
        if (n % 2 != 0) c -= 1;
        if (c < 0) break;
        BaseBubble* b = GetBubble(n, c);
        if (!b) break;
        float p = PointsPerBubble();
        View()->UpdateScore(p);
        b->ShowScoreSprite(p);
        b->ShowThunderHideEffect(static_cast<float>(k) * 0.03f);
    }
    FullBubbleHandle(CheckVacantPosition());
    View()->UpdateBubbleShow(true);
}

int BaseDataBoard::VacantThreshold() const { return StartPropertyFlags[3] ? 6 : 7; }

void BaseDataBoard::GetVacantPosition() {
    int n = 0;
    for (int c = 0; c <= 10; ++c) {
        if (IsHaveBubble(0, c)) continue;
        View()->ShowVacantPositionSprite(c);
        ++n;
    }
    VacantPositionCount = n;
}

bool BaseDataBoard::CheckVacantPosition() {
    if (!BubbleDictionary) return false;
    int n = 0;
    for (int c = 0; c <= 10; ++c) {
        if (IsHaveBubble(0, c)) continue;
        View()->ShowVacantPositionSprite(c);
        ++n;
    }
    const int threshold = VacantThreshold();
    if (n >= threshold) {
        VacantPositionCount = n;
        IsPlayingGame = false;
        return true;
    }
    if (VacantPositionCount >= n) return false;
    VacantPositionCount = n;
    const char* fmt = DataModel::sharedDataModel()->GetString("vacant_info");
    View()->ShowVacantNotice(FormatWithInt(fmt, threshold - n));
    if (BoardCurrentLevel() == 2) TeachUtil::sharedTeachUtil()->InitShowTeach2();
    return false;
}

bool BaseDataBoard::IsHaveEnoughVacantPosition() const { return VacantPositionCount >= VacantThreshold(); }

void BaseDataBoard::CheckBlastBubble() {
    // A decided level counts nothing down: not after a blast has gone off,
    // not after the shot that cleared the top row (the win is decided first),
    // not once the level's end has been reached by any other way.
    if (IsBlastGoneOff || IsHaveEnoughVacantPosition() || View()->IsLevelDecided()) return;
    // A snapshot: a blast that goes off may end the level while the others are checked.
    std::vector<eng::RefPtr<BaseBubble>> blasts;
    for (eng::Ref* r : *BlastBubbleArray) blasts.emplace_back(static_cast<BaseBubble*>(r));
    for (auto& b : blasts) {
        b->CheckAroundBubbleCount();
        // One blast is enough to lose; the others stay as they are.
        if (IsBlastGoneOff) break;
    }
}

void BaseDataBoard::CurseBubble() {
    if (IsUsedShieldProperty) {
        // The shield absorbs this one curse.
        IsUsedShieldProperty = false;
        for (auto& b : SnapshotBubbles()) b->DispelShield();
        return;
    }
    IsCurseing = true;
    for (auto& b : SnapshotBubbles()) b->DoCurse();
    View()->ShowBuyRelieveCurseNotice();
}

void BaseDataBoard::RelieveCurseBubble() {
    IsCurseing = false;
    for (auto& b : SnapshotBubbles()) b->RelieveCurse();
    // Relief bought after the level was decided (a blast went off while the
    // offer was open) lifts the overlays but does not bring play back.
    if (View()->IsLevelDecided()) {
        View()->GameResultHandle();
        return;
    }
    IsPlayingGame = true;
    // Unlimited shots count as shots left: relieving the curse lets play go on.
    int shots = ShotsLeft();
    if (!IsHaveEnoughVacantPosition() && (shots > 0 || shots == kUnlimitedShots)) return;
    View()->GameResultHandle();
}

void BaseDataBoard::DoDeicing() {
    for (auto& b : SnapshotBubbles()) b->DoDeicing();
}

void BaseDataBoard::DoRemoveFog() {
    for (auto& b : SnapshotBubbles()) b->RemoveFog();
}

void BaseDataBoard::OpenShield() {
    IsUsedShieldProperty = true;
    for (auto& b : SnapshotBubbles()) b->ShowShield();
}

// ==== the cannon and the waiting bubble ====

namespace {

// A bubble the cannon can take its colour from: one that joins a group of its
// colour when a shot matches it. Deduction and venom bubbles (their kind reads
// 0) match like plain ones; stones, curses, blasts and animals have no colour.
bool GivesShotColour(const BaseBubble* b) {
    if (!b) return false;
    const BubbleType t = b->getbubbleType();
    const int colour = static_cast<int>(b->getbubbleColor());
    return (t == BubbleType::Normal || t == BubbleType::None) && colour >= 1 && colour <= 8;
}

}  // namespace

bool BaseDataBoard::HasShotColour() const {
    for (const auto& e : BubbleDictionary->entries())
        if (GivesShotColour(static_cast<BaseBubble*>(e.value))) return true;
    return false;
}

BubbleAttributePtr BaseDataBoard::GetRandomBubble() {
    std::vector<BaseBubble*> plain;
    const int rows = std::min(CurrentRow, 11);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c <= 10; ++c) {
            BaseBubble* b = GetBubble(r, c);
            if (GivesShotColour(b)) plain.push_back(b);
        }
    }
    // Colours hanging lower still give a shot rather than none at all.
    if (plain.empty())
        for (const auto& e : BubbleDictionary->entries())
            if (GivesShotColour(static_cast<BaseBubble*>(e.value))) plain.push_back(static_cast<BaseBubble*>(e.value));
    if (plain.empty()) return nullptr;
    // Each bubble, not each colour, is one chance.
    BaseBubble* pick = plain[static_cast<size_t>(Util::getRandomNumberNoSrand(static_cast<int>(plain.size())))];
    BubbleAttributePtr a = BubbleAttribute::create();
    a->setRow(-1);
    a->setCol(-1);
    a->setType(static_cast<int>(BubbleType::Normal));
    a->setStatues(0);
    a->setColor(static_cast<int>(pick->getbubbleColor()));
    return a;
}

void BaseDataBoard::GetShootBubble(const eng::Vec2& point) {
    setCurrentReadyBubble(WaiteBubble);
    BaseBubble* b = CurrentReadyBubble;
    if (!b) {
        ShowLine();
        return;
    }
    const float s = Util::sharedUtil()->getScaleX();
    const eng::Vec2 w = b->getPosition();
    b->runAction(eng::Sequence::create(eng::MoveTo::create(0.1f, w + eng::Vec2(30 * s, 30 * s)),
                                       eng::MoveTo::create(0.1f, w),
                                       eng::MoveTo::create(0.1f, w - eng::Vec2(30 * s, 10 * s)),
                                       eng::MoveTo::create(0.1f, point),
                                       eng::CallFunc::create([this] { ShowLine(); })));
}

void BaseDataBoard::ShowLine() {
    GameView* view = View();
    // The bubble may finish its hop after the level was decided: no line then.
    if (view->IsLevelDecided()) return;
    view->ShowLineDot(view->getLineTouchPoint(), static_cast<float>(view->getLineAngale()), true);
    view->ShowWaitBubble();
}

bool BaseDataBoard::ExchangeShootBubble() {
    if (!IsExchangeBubble || !CurrentReadyBubble || !WaiteBubble) return false;
    int shots = ShotsLeft();
    if (!(shots > 1 || shots == kUnlimitedShots)) return false;
    IsExchangeBubble = false;
    const float s = Util::sharedUtil()->getScaleX();
    eng::RefPtr<BaseBubble> ready(CurrentReadyBubble);
    eng::RefPtr<BaseBubble> waiting(WaiteBubble);
    // Between the places the two bubbles rest, not where they happen to be:
    // the waiting bubble may still be on its hop over to the cat.
    eng::Layer* page = View()->getGamePageLayer();
    const eng::Vec2 layerPos = page ? page->getPosition() : eng::Vec2();
    const eng::Vec2 r = Util::sharedUtil()->GetCCPoint(320, 200) - layerPos;
    const eng::Vec2 w = Util::sharedUtil()->GetCCPoint(190, 200) - layerPos;
    ready->stopAllActions();
    waiting->stopAllActions();
    ready->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f),
                                           eng::MoveTo::create(0.1f, w + eng::Vec2(30 * s, 30 * s)),
                                           eng::MoveTo::create(0.1f, w)));
    waiting->runAction(eng::Sequence::create(eng::MoveTo::create(0.1f, w + eng::Vec2(30 * s, 30 * s)),
                                             eng::MoveTo::create(0.1f, w),
                                             eng::MoveTo::create(0.1f, w - eng::Vec2(30 * s, 10 * s)),
                                             eng::MoveTo::create(0.1f, r),
                                             eng::CallFunc::create([this] { ExchangeShootBubbleFinish(); })));
    setCurrentReadyBubble(waiting.get());
    setWaiteBubble(ready.get());
    return true;
}

void BaseDataBoard::ExchangeShootBubbleFinish() {
    GameView* view = View();
    if (view->IsLevelDecided()) return;
    IsExchangeBubble = true;
    view->ShowLineDot(view->getLineTouchPoint(), static_cast<float>(view->getLineAngale()), true);
    GameControl::sharedGameControl()->setIsCouldClick(true);
}

// ==== level outcome ====

float BaseDataBoard::GetStarScore(int n) const {
    LevelDataPtr level = BoardLevelData();
    if (!level) return 0;
    switch (n) {
        case 1: return level->getStar1Score();
        case 2: return level->getStar2Score();
        case 3: return level->getStar3Score();
        default: return 0;
    }
}

int BaseDataBoard::GetStar() const {
    if (AllScore >= GetStarScore(3)) return 3;
    if (AllScore >= GetStarScore(2)) return 2;
    if (AllScore >= GetStarScore(1)) return 1;
    return 0;
}

bool BaseDataBoard::IsPassLevel() const {
    LevelDataPtr level = BoardLevelData();
    const int passType = level ? level->getPassType() : 0;
    // A blast that went off loses the level, timed or not, whatever the score.
    if (IsBlastGoneOff) return false;
    if (passType == 1) return GetStar() >= 1 && IsHaveEnoughVacantPosition();
    if (passType == 2) return GetStar() >= 1;
    return false;
}

int BaseDataBoard::GetUnPassLevelType() const {
    LevelDataPtr level = BoardLevelData();
    const int passType = level ? level->getPassType() : 0;
    if (IsBlastGoneOff) return kBlastReason;
    if (passType == 1) return IsHaveEnoughVacantPosition() ? 2 : 1;
    if (passType == 2) return 2;
    return 0;
}

bool BaseDataBoard::IsRepostScore() const { return BaseData::sharedBaseData()->IsRepostScoreFor(AllScore); }

bool BaseDataBoard::IsFirstThreeStarPass() const {
    if (GetStar() < 3) return false;
    UserLevelInfoPtr info = BaseData::sharedBaseData()->GetUserLevleInfo(BaseData::sharedBaseData()->getCurrentLevel());
    // Stored stars only change with a better score, so the diamond follows the
    // stored record: it is paid when that record first says three, never again.
    return !info || (info->Star < 3 && AllScore > static_cast<float>(info->Score));
}

int BaseDataBoard::DiamondsForPass() const {
    BaseData* profile = BaseData::sharedBaseData();
    const int level = profile->getCurrentLevel();
    return (IsFirstThreeStarPass() ? kFirstThreeStarDiamonds : 0) +
           economy::ChapterEndDiamonds(level, profile->GetUserLevleInfo(level) == nullptr);
}

bool BaseDataBoard::SavePassLevelData() {
    BaseData* profile = BaseData::sharedBaseData();
    BaseDao* dao = BaseDao::instance();
    const int level = profile->getCurrentLevel();
    bool saved = true;
    // One connection and one commit for the whole pass: the result, the pass
    // count, the frontier and the diamond land together or not at all.
    BaseDao::WriteBatch batch(*dao);
    if (const int diamonds = DiamondsForPass()) {
        const bool paid = dao->AddDiamond(static_cast<float>(diamonds)) == 0;
        if (paid) {
            if (DBUserInfoPtr user = profile->getUserInfo()) user->Diamond += static_cast<float>(diamonds);
        }
        saved = paid && saved;
    }
    UserLevelInfoPtr info = profile->GetUserLevleInfo(level);
    if (info) {
        info->PassCount += 1;
        saved = dao->UpdatePassCount(*info) == 0 && saved;
        // The stars are only ever rewritten together with a better score.
        if (AllScore > static_cast<float>(info->Score)) {
            info->Score = static_cast<int>(AllScore);
            info->Star = GetStar();
            saved = dao->UpdateLevelInfo(*info) == 0 && saved;
        }
    } else {
        info = UserLevelInfo::create();
        info->ID = level;
        info->Star = GetStar();
        info->Score = static_cast<int>(AllScore);
        info->PassCount = 1;
        saved = dao->InsertLevelInfo(*info) == 0 && saved;
    }
    UserLevelDictPtr results = profile->getUserLevelData();
    if (!results) {
        results = std::make_shared<UserLevelDict>();
        profile->setUserLevelData(results);
    }
    (*results)[level] = info;
    if (profile->CheckCurrentLevel()) {
        profile->setCurrentLevel(level + 1);
        if (DBUserInfoPtr user = profile->getUserInfo()) user->Level = level + 1;
        saved = dao->UpdateUserLevelInfo(level + 1) == 0 && saved;
    }
    if (!saved) eng::Log("level %d: the pass could not be written to the save", level);
    return saved;
}
