#pragma once
#include "Variavel.h"

#include <QDate>

namespace Var
{

// Calendar date (day and month, the year when "ano") or no date, as a platform date-time
// whose 0 means no date ("date").
class VarDate : public Variavel
{
public:
    explicit VarDate(const QDomElement &element);

    void SetValueAsString(const QString &text) override;
    QString GetValueAsString() const override;
    bool IsDefault() const override;
    void SaveToBuffer_RAW(VxBuffer &buf) const override;
    void SaveToBuffer(VxBuffer &buf) const override;
    void LoadFromBuffer_RAW(VxBuffer &buf) override;
    void LoadFromBuffer(VxBuffer &buf) override;
    void LoadDefault() override;
    void Increment(uint32_t count) override;
    std::unique_ptr<Variavel> Clone(const Lista::Busca &) const override
    {
        return std::make_unique<VarDate>(*this);
    }

    double GetValue() const { return value; }
    void SetValue(double v) { value = v; }

    const bool zero; // the editor may leave the date empty
    const bool ano;  // the year is part of the value and of the stored bytes

protected:
    // Year given to a stored date without one: the computer's clock.
    virtual int currentYear() const { return QDate::currentDate().year(); }

private:
    double defaultValue = 0;
    double value = 0;
};

// Time of day (hour and minute, the seconds when "segundos") as a platform date-time ("time").
class VarTime : public Variavel
{
public:
    explicit VarTime(const QDomElement &element);

    void SetValueAsString(const QString &text) override;
    QString GetValueAsString() const override;
    bool IsDefault() const override;
    void SaveToBuffer_RAW(VxBuffer &buf) const override;
    void SaveToBuffer(VxBuffer &buf) const override;
    void LoadFromBuffer_RAW(VxBuffer &buf) override;
    void LoadFromBuffer(VxBuffer &buf) override;
    void LoadDefault() override;
    void Increment(uint32_t count) override;
    std::unique_ptr<Variavel> Clone(const Lista::Busca &) const override
    {
        return std::make_unique<VarTime>(*this);
    }

    double GetValue() const { return value; }

    const bool segundos; // the seconds are part of the value and of the stored bytes

private:
    double value = 0;
    double defaultValue = 0;
};

} // namespace Var
