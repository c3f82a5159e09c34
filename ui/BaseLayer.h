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
    virtual void ShowDialog();
    void CloseDialog();
    // True while at least one dialog is shown on this layer.
    bool IsHaveDialog() const { return dialogCount_ > 0; }
    // Every back-key handler that acts opens, closes or starts closing a
    // dialog: that uses the press up, and no layer under it hears it. Shows
    // and closes say so themselves; an animated close calls this.
    static void KeyPressUsed();
    int getDialogCount() const { return dialogCount_; }

protected:
    DataModel* m_dataModel = nullptr;
    Util* m_util = nullptr;
    BaseData* m_baseData = nullptr;
    AudioEffectManager* m_audio = nullptr;
    int dialogCount_ = 0;
};
