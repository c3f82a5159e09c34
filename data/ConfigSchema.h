#pragma once
// Layout of the configuration database, shared by the game's reader and the level
// compiler that writes it.

namespace data {

// A working copy older than this is replaced by the packaged file. Raise it with
// every release that changes levels or items (tests/levelc/ShippedVersionTest.cpp
// says when); the compiler stamps it into the file.
constexpr int kRequiredConfigVersion = 2;

constexpr const char* kConfigDbName = "kqgame3config.db";

constexpr const char* kCreateConfigVersion = "CREATE TABLE ConfigVersion(Version INTEGER)";
constexpr const char* kCreateProperty =
    "CREATE TABLE Property(ID INTEGER, Name TEXT, NameKey TEXT, PropertyCount INTEGER, "
    "MinLevel INTEGER, Price REAL, AffectKey TEXT, BuyCount INTEGER, Icon TEXT)";
constexpr const char* kCreateLevelMap =
    "CREATE TABLE LevelMap(level INTEGER, row_id INTEGER, col_0 TEXT, col_1 TEXT, col_2 TEXT, "
    "col_3 TEXT, col_4 TEXT, col_5 TEXT, col_6 TEXT, col_7 TEXT, col_8 TEXT, col_9 TEXT, "
    "col_10 TEXT)";
constexpr const char* kCreateLevelConfig =
    "CREATE TABLE LevelConfig(level INTEGER, MapStyle INTEGER, Star_1 REAL, Star_2 REAL, "
    "Star_3 REAL, Teach INTEGER, ShootBubbleCount INTEGER, Coin_1 REAL, Coin_2 REAL, "
    "Coin_3 REAL, PassType INTEGER)";

// Board width: even rows hold 11 cells, odd rows 10 (shifted by half a cell).
constexpr int kBoardColumns = 11;

}  // namespace data
