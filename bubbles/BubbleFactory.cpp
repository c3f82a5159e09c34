/*
 * Builds bubbles from level records in two ways. Board bubbles get a cell and layers, and their
 * colour code goes through the level's shuffle; cannon bubbles get layers only and keep the code
 * as recorded. The shuffle depends on colorFactor, held by the one shared factory, so the factor
 * has to be set before a level's board bubbles are built, or they are mapped with the previous
 * one. Both builders return null for a null record or a kind they do not handle.
 */
#include "bubbles/BubbleFactory.h"

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/AnimalBubble.h"
#include "bubbles/BlastBubble.h"
#include "bubbles/BombBubble.h"
#include "bubbles/CursedBubble.h"
#include "bubbles/DeductionBubble.h"
#include "bubbles/NormalBubble.h"
#include "bubbles/RainbowBubble.h"
#include "bubbles/StoneBubble.h"
#include "bubbles/ThunderBubble.h"
#include "bubbles/VenomBubble.h"

namespace {

BubbleFactory* g_factory = nullptr;

// Holds each of 1 to 8 exactly once, so different codes in 1..8 remain different colours after the
// shuffle.
constexpr int kShuffle[8] = {2, 6, 5, 4, 3, 7, 1, 8};

}  // namespace

BubbleFactory* BubbleFactory::sharedBubbleFactory() {
    // The reference from new is held here until ResetForTest releases it; the next call then makes
    // a fresh factory with factor 0.
    if (!g_factory) g_factory = new BubbleFactory();
    return g_factory;
}

void BubbleFactory::ResetForTest() {
    if (g_factory) g_factory->release();
    g_factory = nullptr;
}

int BubbleFactory::SetColorFactor() {
    // The draw of 0..7 gives factors 1 to 8. Factor 8 shifts nothing modulo 8, yet the table still
    // applies: code 1 then becomes colour 6.
    colorFactor = 1 + Util::getRandomNumber(8);
    return colorFactor;
}

int BubbleFactory::ColorTransformation(int code) const {
    // Code 0 has to stay 0: shuffled, it would turn into a real colour and SetBubbleColor would no
    // longer refuse it.
    if (code == 0) return 0;
    // With colorFactor 3, code 1 gives index 4 and colour 3, while code 5 wraps to index 0 and
    // colour 2.
    int index = (code + colorFactor) % 8;
    // In C++ the remainder of a negative sum can be negative; clamping keeps the index inside the
    // table.
    if (index < 0) index = 0;
    return kShuffle[index];
}

BaseBubble* BubbleFactory::GetBubble(const BubbleAttribute* attribute, eng::Node* pageLayer, eng::Node* effectLayer) {
    if (!attribute) return nullptr;
    Util* util = Util::sharedUtil();
    const int row = attribute->getRow();
    const int col = attribute->getCol();
    BaseBubble* bubble = nullptr;
    switch (static_cast<BubbleType>(attribute->GetBubbleType())) {
        case BubbleType::Normal: {
            NormalBubble* n = NormalBubble::create();
            if (!n) return nullptr;
            if (!n->SetBubbleColor(static_cast<BubbleColor>(ColorTransformation(attribute->getColor())))) {
                return nullptr;
            }
            // Position, scale and layers come before the statues, because SetBubbleStatues copies
            // the first two to the fog sprite and adds it to the page layer at that moment.
            n->setPosition(util->GetBubbleCCPoint(row, col));
            n->setScale(util->getScaleX());
            n->SetLayer(pageLayer, effectLayer);
            n->setRowCol(row, col);
            int statues = attribute->getStatues();
            if (statues >= 1 && statues <= 3) n->SetBubbleStatues(static_cast<BubbleStatues>(statues));
            return n;
        }
        case BubbleType::Stone:
            bubble = StoneBubble::create();
            break;
        case BubbleType::Cursed:
            bubble = CursedBubble::create();
            break;
        case BubbleType::Animal:
            bubble = AnimalBubble::create();
            break;
        case BubbleType::Venom: {
            VenomBubble* v = VenomBubble::create();
            // The result is not checked here, so a venom bubble is kept whatever its colour code.
            if (v) v->SetBubbleColor(static_cast<BubbleColor>(ColorTransformation(attribute->getColor())));
            bubble = v;
            break;
        }
        case BubbleType::Deduction: {
            DeductionBubble* d = DeductionBubble::create();
            if (!d) return nullptr;
            if (!d->SetBubbleColor(static_cast<BubbleColor>(ColorTransformation(attribute->getColor())))) {
                return nullptr;
            }
            bubble = d;
            break;
        }
        case BubbleType::Blast: {
            BlastBubble* b = BlastBubble::create();
            if (!b) return nullptr;
            // Blast bubbles are also listed in the board's blast array, and return early so that
            // the common setup below is not applied on top.
            b->SetRowCol(row, col);
            b->SetLayer(pageLayer, effectLayer);
            BaseDataBoard::sharedBaseDataBoard()->getBlastBubbleArray()->addObject(b);
            return b;
        }
        default:
            return nullptr;
    }
    if (!bubble) return nullptr;
    bubble->setRowCol(row, col);
    bubble->SetLayer(pageLayer, effectLayer);
    return bubble;
}

BaseBubble* BubbleFactory::GetShootBubble(const BubbleAttribute* attribute, eng::Node* pageLayer,
                                          eng::Node* effectLayer) {
    if (!attribute) return nullptr;
    BaseBubble* bubble = nullptr;
    switch (static_cast<BubbleType>(attribute->GetBubbleType())) {
        case BubbleType::Normal: {
            NormalBubble* n = NormalBubble::create();
            if (!n) return nullptr;
            int color = attribute->getColor();
            // Codes outside 1..9 become 0, which SetBubbleColor refuses, so no bubble is returned.
            // Code 9, the any colour, passes.
            if (color < 1 || color > 9) color = 0;
            if (!n->SetBubbleColor(static_cast<BubbleColor>(color))) {
                return nullptr;
            }
            bubble = n;
            break;
        }
        case BubbleType::Bomb:
            bubble = BombBubble::create();
            break;
        case BubbleType::Thunder:
            bubble = ThunderBubble::create();
            break;
        case BubbleType::Rainbow:
            bubble = RainbowBubble::create();
            if (bubble) bubble->setIsShoot(true);
            break;
        default:
            return nullptr;
    }
    if (!bubble) return nullptr;
    // No cell is set here; a fired bubble gets its row and column when BubbleFlight::Snap picks
    // the landing cell.
    bubble->SetLayer(pageLayer, effectLayer);
    return bubble;
}
