/*
 * Sets up the state that screens share: the cached service pointers and a dialog count that starts
 * at zero. Showing or closing a dialog moves the count and consumes the current back-key press.
 */
#include "ui/BaseLayer.h"

#include "board/Util.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Touch.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"

BaseLayer* BaseLayer::create() { return eng::CreateWithInit<BaseLayer>(); }

bool BaseLayer::init() {
    if (!eng::Layer::init()) return false;
    // Runs before the service pointers below are assigned, so an override must not use them yet.
    initFiled();
    m_dataModel = DataModel::sharedDataModel();
    m_util = Util::sharedUtil();
    m_util->InitData();
    m_baseData = BaseData::sharedBaseData();
    m_audio = AudioEffectManager::instance();
    dialogCount_ = 0;
    setKeypadEnabled(true);
    return true;
}

void BaseLayer::KeyPressUsed() {
    if (eng::Director* d = eng::Director::getInstanceIfCreated())
        if (eng::KeypadDispatcher* keys = d->getKeypadDispatcher()) keys->consumeKey();
}

void BaseLayer::ShowDialog() {
    KeyPressUsed();
    ++dialogCount_;
    eng::Log("===ShowDialog=======: %d", dialogCount_);
}

void BaseLayer::CloseDialog() {
    KeyPressUsed();
    // Nothing stops the count at zero, so each close must pair with one earlier show.
    --dialogCount_;
    eng::Log("===CloseDialog=======: %d", dialogCount_);
}
