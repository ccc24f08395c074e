// The glyphs of the player buttons (Play, Play All, Pause, Stop), drawn in code: each
// icon holds a coloured picture for the enabled button and a grey one for
// the disabled button.
#pragma once

#include <QIcon>
#include <QSize>

enum class PlayerGlyph { Play, PlayAll, Pause, Stop };

QIcon PlayerGlyphIcon(PlayerGlyph glyph, QSize size);
