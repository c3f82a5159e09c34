#pragma once
// Records read from the configuration database: purchasable items, and one level's
// map and goals.
#include <map>
#include <memory>
#include <string>
#include <vector>

// One cell of a level map: kind, colour and extra state at a board cell.
class BubbleAttribute {
public:
    virtual ~BubbleAttribute() = default;
    static std::shared_ptr<BubbleAttribute> create() { return std::make_shared<BubbleAttribute>(); }

    virtual int getRow() const { return Row; }
    virtual void setRow(int v) { Row = v; }
    virtual int getCol() const { return Col; }
    virtual void setCol(int v) { Col = v; }
    virtual int getType() const { return Type; }
    virtual void setType(int v) { Type = v; }
    virtual int getColor() const { return Color; }
    virtual void setColor(int v) { Color = v; }
    virtual int getStatues() const { return Statues; }
    virtual void setStatues(int v) { Statues = v; }

    // The kind when it is one the factory knows (1 to 10), else 0.
    int GetBubbleType() const { return (Type >= 1 && Type <= 10) ? Type : 0; }

private:
    int Row = -1;
    int Col = -1;
    int Type = 0;
    int Color = 0;
    int Statues = 0;
};

struct PropertyInfo {
    int ID = 0;
    std::string Name;
    std::string NameKey;
    int PropertyCount = 0;
    int MinLevel = 65534;
    float Price = 0;
    std::string AffectKey;
    int BuyCount = 0;
    std::string Icon;
    int PIsTeach = 0;

    static std::shared_ptr<PropertyInfo> create() { return std::make_shared<PropertyInfo>(); }
};

using BubbleAttributePtr = std::shared_ptr<BubbleAttribute>;
using PropertyInfoPtr = std::shared_ptr<PropertyInfo>;
// Item ID -> item. Null where the configuration could not be read.
using PropertyDict = std::map<int, PropertyInfoPtr>;
using PropertyDictPtr = std::shared_ptr<PropertyDict>;

class LevelData {
public:
    static std::shared_ptr<LevelData> create() { return std::make_shared<LevelData>(); }

    int getLevel() const { return Level; }
    void setLevel(int v) { Level = v; }
    const std::vector<BubbleAttributePtr>& getBubbleAtArray() const { return BubbleAtArray; }
    int getMayStyle() const { return MayStyle; }
    void setMayStyle(int v) { MayStyle = v; }
    float getStar1Score() const { return Star1Score; }
    void setStar1Score(float v) { Star1Score = v; }
    float getStar2Score() const { return Star2Score; }
    void setStar2Score(float v) { Star2Score = v; }
    float getStar3Score() const { return Star3Score; }
    void setStar3Score(float v) { Star3Score = v; }
    int getTeachId() const { return TeachId; }
    void setTeachId(int v) { TeachId = v; }
    int getShootBubbleCount() const { return ShootBubbleCount; }
    void setShootBubbleCount(int v) { ShootBubbleCount = v; }
    float getCoin1() const { return Coin1; }
    void setCoin1(float v) { Coin1 = v; }
    float getCoin2() const { return Coin2; }
    void setCoin2(float v) { Coin2 = v; }
    float getCoin3() const { return Coin3; }
    void setCoin3(float v) { Coin3 = v; }
    int getPassType() const { return PassType; }
    void setPassType(int v) { PassType = v; }

    // Adds the cell's bubble from its code "type[,colour[,state]]"; "0", and a
    // column past the end of its row (10 on even rows, 9 on odd ones), add nothing.
    void SetBubbleAttribute(int row, int col, const char* code);

private:
    int Level = 0;
    std::vector<BubbleAttributePtr> BubbleAtArray;
    int MayStyle = 1;
    float Star1Score = 0;
    float Star2Score = 0;
    float Star3Score = 0;
    int TeachId = 0;
    int ShootBubbleCount = 0;
    float Coin1 = 0;
    float Coin2 = 0;
    float Coin3 = 0;
    int PassType = 1;
};

using LevelDataPtr = std::shared_ptr<LevelData>;
