#include "ScreenLook.h"

#include <QStringList>

QFont ScreenFont()
{
    QFont f;
    // 宋体 where the shop has it, otherwise the Chinese face the system brings.
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(14);
    return f;
}
