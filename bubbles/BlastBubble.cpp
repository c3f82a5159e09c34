#include "bubbles/BlastBubble.h"

#include <cstdio>

#include "board/BaseDataBoard.h"
#include "board/RowColObject.h"
#include "board/Util.h"
#include "bubbles/BubbleAnim.h"
#include "engine/Action.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameView.h"
#include "media/AudioEffectManager.h"

BlastBubble::BlastBubble() : neighbours(eng::RefArray::create()) {
    neighbours->retain();
    bubbleType = BubbleType::Blast;
}

BlastBubble::~BlastBubble() { neighbours->release(); }

BlastBubble* BlastBubble::create() { return Created(new BlastBubble(), "bubble_blast.png"); }

void BlastBubble::SetRowCol(int r, int c) {
    setRowCol(r, c);
    neighbours->removeAllObjects();
    util->AroundChoice(r, c, neighbours);
}

void BlastBubble::ShowTime() {
    if (!ringSprite) ringSprite = AddCentredChild(this, "bubble_blast_meng.png", 2);
    if (ringSprite) {
        ringSprite->setVisible(true);
        ringSprite->runAction(eng::Sequence::create(eng::RotateBy::create(0.4f, 360.0f),
                                                    eng::CallFunc::create([this] { HideMengSprite(); })));
    }
    if (numberSprite) numberSprite->removeFromParentAndCleanup(true);
    char name[40];
    std::snprintf(name, sizeof name, "bubble_blast_num_%d.png", countdown);
    numberSprite = AddCentredChild(this, name, 1);
}

void BlastBubble::HideMengSprite() {
    if (ringSprite) ringSprite->setVisible(false);
}

void BlastBubble::TimerCallback(float) {
    // Gone off already: it goes off once and never counts below 0.
    if (fallen || countdown <= 0) return;
    --countdown;
    ShowTime();
    if (countdown > 0) return;
    AudioEffectManager::instance()->PlayAudioEffect(kSoundBlastBubble);
    GameControl::sharedGameControl()->setIsCouldClick(false);
    // The level is lost now, not when the explosion ends: the turn under way
    // must not load the cannon or turn the aim back on meanwhile.
    GameView::sharedGameView()->BlastGoneOff();
    auto* boom = AddCentredChild(this, "boml_bubble_effec1.png", 3);
    if (boom)
        boom->runAction(eng::Sequence::create(CachedAnimate("bubble_bomb_effect"),
                                              eng::CallFunc::create([this] { ShowEndGame(); })));
    else
        ShowEndGame();
}

void BlastBubble::ShowEndGame() { GameView::sharedGameView()->ShowGameResultDialog(); }

void BlastBubble::CheckAroundBubbleCount() {
    const BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    // Blown away by a bomb or struck by thunder, it is gone and can never go
    // off: ticking on would end the level on a bubble the player no longer sees.
    if (!fallen && board->GetBubble(row, col) != this) return;
    if (started && !fallen) {
        TimerCallback(0);
        return;
    }
    if (neighbours->empty()) util->AroundChoice(row, col, neighbours);
    int n = 0;
    for (eng::Ref* r : *neighbours) {
        auto* cell = static_cast<RowColObject*>(r);
        if (board->IsHaveBubble(cell->getRow(), cell->getCol())) ++n;
    }
    if (n >= maxAround) {
        maxAround = n;
        return;
    }
    if (fallen) return;
    started = true;
    TimerCallback(0);
}

void BlastBubble::BubbleFall() {
    FallFromPage();
    fallen = true;
}
