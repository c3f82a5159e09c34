#include "gameplay/ContactListener.h"

#include "bubbles/BaseBubble.h"
#include "gameplay/BumperSprite.h"
#include "gameplay/ContainerCoverSprite.h"

namespace {

eng::Sprite* SpriteOf(b2Fixture* fixture) {
    if (!fixture) return nullptr;
    return reinterpret_cast<eng::Sprite*>(fixture->GetBody()->GetUserData().pointer);
}

}  // namespace

void ContactListener::BeginContact(b2Contact* contact) {
    // The bumper or cover is fixture A: against a circle the library puts the
    // polygon first, and bumpers exist before any falling bubble.
    eng::Sprite* a = SpriteOf(contact->GetFixtureA());
    if (!a) return;
    if (a->getTag() == BumperSprite::kTag) {
        auto* bumper = static_cast<BumperSprite*>(a);
        // A bumper nobody can see pays nothing (its body is kept off the field anyway).
        if (!bumper->isVisible()) return;
        int points = bumper->Hited();
        int level = bumper->getStatues();
        if (auto* bubble = dynamic_cast<BaseBubble*>(SpriteOf(contact->GetFixtureB()))) {
            bubble->DoMultiple();
            bubble->SetAllScore(level, points);
        }
    } else if (a->getTag() == ContainerCoverSprite::kTag) {
        static_cast<ContainerCoverSprite*>(a)->SetCount(contact->GetFixtureA()->GetBody());
    }
}
