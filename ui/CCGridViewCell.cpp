/*
 * Makes a cell through the engine's helper, with no index yet.
 */
#include "ui/CCGridViewCell.h"

CCGridViewCell* CCGridViewCell::create() { return eng::CreateWithInit<CCGridViewCell>(); }
