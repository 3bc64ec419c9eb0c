#pragma once

#include "net/api/AccountApi.h"
#include "shell/BaseActivity.h"

#include <array>
#include <optional>

class FormFieldUI;
class MiButton;
class MiScrollView;

// The teacher's form that registers a child in the own class, "新建班级成员". It keeps what
// was entered between openings; a refusal from the server keeps it too.
class AddPhoneActivity : public BaseActivity {
    Q_OBJECT
public:
    // The form's texts as shown.
    struct Entry {
        QString nid;
        QString realname;
        QString sex = QStringLiteral("男");
        QString birth = QStringLiteral("2010-10-10");
        QString regyear = QStringLiteral("2015");
        QString father;
        QString mother;
        QString relation = QStringLiteral("其他联系方式");
        QString other;
    };
    // The request the entries make, or the message that stops it. Only a field without a
    // single character counts as empty; the server judges the rest.
    struct Checked {
        std::optional<PupilForm> form;
        QString message;
    };
    static Checked check(const Entry &entry, const LoginUser &user);

    AddPhoneActivity();
    void init() override;

    Entry entry() const;
    // The fields in the order shown: 学号, 学生姓名, 性别, 出生日期, 入学年份, 父亲联系电话,
    // 母亲联系电话, 选择其他联系方式, and the other contact's number.
    enum Field { Nid, Name, Sex, Birth, RegYear, Father, Mother, Relation, Other, FieldCount };
    FormFieldUI *field(Field f) const { return _fields.at(f); }
    MiButton *saveButton() const { return _save; }
    MiScrollView *scrollView() const { return _scroll; }

private:
    void save();

    MiScrollView *_scroll = nullptr;
    std::array<FormFieldUI *, FieldCount> _fields{};
    MiButton *_save = nullptr;
    bool m_sending = false;
};
