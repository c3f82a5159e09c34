#pragma once
// The base of every screen: caches the shared services, takes the back key and
// counts the dialogs currently shown on it.
#include "engine/Layer.h"

class DataModel;
class Util;
class BaseData;
class AudioEffectManager;

class BaseLayer : public eng::Layer {
public:
    static BaseLayer* create();
    ~BaseLayer() override = default;
    bool init() override;
    // Runs at the start of init; subclasses null their own fields here.
    virtual void initFiled() {}

    // A dialog was shown on / closed from this layer; both log the new count.
    void ShowDialog();
    void CloseDialog();
    // True while at least one dialog is shown on this layer.
    bool IsHaveDialog() const { return dialogCount_ > 0; }
    int getDialogCount() const { return dialogCount_; }

protected:
    DataModel* m_dataModel = nullptr;
    Util* m_util = nullptr;
    BaseData* m_baseData = nullptr;
    AudioEffectManager* m_audio = nullptr;
    int dialogCount_ = 0;
};
