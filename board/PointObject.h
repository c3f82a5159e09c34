#pragma once
// One point of a traced path (a shot's flight or the aiming line), with the
// flag that marks the step at which the path rebounded from a side wall.
#include "engine/Ref.h"
#include "engine/Types.h"

class PointObject : public eng::Ref {
public:
    static PointObject* create(const eng::Vec2& point);

    const eng::Vec2& getPoint() const { return point_; }
    void setPoint(const eng::Vec2& p) { point_ = p; }
    virtual bool getIsRebound() const { return IsRebound; }
    virtual void setIsRebound(bool v) { IsRebound = v; }

private:
    eng::Vec2 point_;
    bool IsRebound = false;
};
