/*
 * Prepares what every screen shares: init caches the service singletons, sets up Util and turns on
 * the back key, and a counter then tracks the dialogs shown on the layer.
 */
#include "ui/BaseLayer.h"

#include "board/Util.h"
#include "engine/Log.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"

BaseLayer* BaseLayer::create() { return eng::CreateWithInit<BaseLayer>(); }

bool BaseLayer::init() {
    if (!eng::Layer::init()) return false;
    // Runs before the caching below, so a subclass that nulls fields here cannot wipe the
    // services.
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

void BaseLayer::ShowDialog() {
    ++dialogCount_;
    eng::Log("===ShowDialog=======: %d", dialogCount_);
}

void BaseLayer::CloseDialog() {
    --dialogCount_;
    eng::Log("===CloseDialog=======: %d", dialogCount_);
}
