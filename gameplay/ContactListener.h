#pragma once
// Turns the first touch between a falling bubble and a bumper or a container
// cover into game events: the bumper reacts and pays the bubble, the cover
// counts the hit.
#include <box2d/box2d.h>

class ContactListener : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
};
