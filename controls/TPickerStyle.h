#pragma once

#include <QProxyStyle>

// The application's style, except that a picker's list always drops down
// below the box (at most maxVisibleItems entries, scrolling for the rest)
// instead of opening over it as some styles' pop-up menus do.
class TPickerStyle : public QProxyStyle
{
    Q_OBJECT

public:
    TPickerStyle();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
