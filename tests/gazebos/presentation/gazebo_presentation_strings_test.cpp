// The gazebo text table: its shape, the Russian texts the screens show, the choice of language
// with its per-key fallback, the exact-match mappings and the placeholder filling.

#include "features/gazebos/domain/gazebo_outcome_texts.h"
#include "features/gazebos/presentation/gazebo_presentation_strings.h"

#include <gtest/gtest.h>

#include <QMetaProperty>

using namespace quillora;

namespace {

using S = GazeboPresentationStrings;

// The table is read by position as well as by key, so the columns must have the same length and
// the same order as the `GazeboText` enumerators. A key added to the enum needs a row in all four
// languages and a new count here.
TEST(GazeboPresentationStrings, FourColumnsWithTheSameKeysInTableOrder)
{
    const GazeboStringTable table = gazeboPresentationTable();
    ASSERT_EQ(table.size(), 4u);
    const char *codes[] = {"ru", "kk", "en", "uz"};
    for (std::size_t c = 0; c < table.size(); ++c) {
        SCOPED_TRACE(codes[c]);
        EXPECT_EQ(table[c].code, codes[c]);
        // Asserted before the inner loop, because that loop turns each index into an enumerator
        // and would otherwise name keys that do not exist.
        ASSERT_EQ(table[c].texts.size(), 59u);
        for (std::size_t k = 0; k < table[c].texts.size(); ++k) {
            // Entry k must carry the name of enumerator k. Two swapped rows keep the count right
            // but fail here, in the column where they were swapped.
            EXPECT_EQ(table[c].texts[k].key, enumName(static_cast<GazeboText>(k))) << k;
            // Trimmed first, so a text made only of spaces counts as missing too.
            EXPECT_FALSE(QString::fromUtf8(table[c].texts[k].text).trimmed().isEmpty())
                << table[c].texts[k].key;
        }
    }
    // The one row the table shows as its example, in all four languages.
    const char *cancel[] = {"Отмена", "Бас тарту", "Cancel", "Bekor qilish"};
    // Reads one known row through the public lookup, which ties each language code to its own
    // column and not just to some column of the right shape.
    for (std::size_t c = 0; c < table.size(); ++c)
        EXPECT_EQ(S::forLocale(QString::fromLatin1(codes[c])).invitationCancel(),
                  QString::fromUtf8(cancel[c]));
}

// Spells the texts out in full instead of reading them from the table, so an accidental edit of a
// Russian text fails. The two texts with placeholders are listed with their braces, because `text`
// returns the raw template.
TEST(GazeboPresentationStrings, RussianTextsOfEveryShownKey)
{
    const struct {
        GazeboText key;
        const char *text;
    } cases[] = {
        {GazeboText::reconnecting, "Восстанавливаем соединение…"},
        {GazeboText::callActionFailed, "Не удалось выполнить действие звонка"},
        {GazeboText::startScreenShare, "Демонстрация экрана"},
        {GazeboText::stopScreenShare, "Остановить демонстрацию"},
        {GazeboText::cancelScreenShare, "Отменить демонстрацию"},
        {GazeboText::enableSound, "Включить звук"},
        {GazeboText::audioBlockedMessage, "Звук звонка заблокирован. Нажмите «Включить звук»."},
        {GazeboText::audioEnabled, "Звук включён"},
        {GazeboText::audioEnableFailed, "Не удалось включить звук. Попробуйте ещё раз."},
        {GazeboText::microphoneSettings, "Настройки"},
        {GazeboText::microphoneRetry, "Повторить"},
        {GazeboText::microphoneUnavailable, "Микрофон не найден. Подключите устройство и попробуйте снова."},
        {GazeboText::microphoneRetryFailed, "Не удалось включить микрофон"},
        {GazeboText::microphoneSettingsFailed, "Не удалось открыть настройки микрофона"},
        {GazeboText::microphoneWindows, "Разрешите доступ к микрофону в настройках конфиденциальности Windows, затем нажмите «Повторить»."},
        {GazeboText::audioDevicesTitle, "Аудиоустройства"},
        {GazeboText::inputDevices, "Микрофон"},
        {GazeboText::outputDevices, "Устройство вывода"},
        {GazeboText::noInputDevices, "Нет устройств ввода"},
        {GazeboText::noOutputDevices, "Устройство вывода не найдено"},
        {GazeboText::audioDeviceListFailed, "Не удалось получить список устройств"},
        {GazeboText::microphoneSwitchFailed, "Не удалось переключить микрофон"},
        {GazeboText::outputSwitchFailed, "Не удалось переключить устройство вывода"},
        {GazeboText::invitationJoin, "Подключиться"},
        {GazeboText::invitationReturnToCall, "Вернуться в звонок"},
        {GazeboText::invitationBusy, "Подключаем…"},
        {GazeboText::invitationRetry, "Повторить"},
        {GazeboText::invitationJoined, "Вы вошли в беседку"},
        {GazeboText::invitationAccepted, "Приглашение принято"},
        {GazeboText::invitationExpired, "Приглашение больше не действует"},
        {GazeboText::invitationRevoked, "Приглашение отозвано"},
        {GazeboText::invitationFailed, "Не удалось подключиться к беседке"},
        {GazeboText::invitationSessionExpired, "Сессия истекла"},
        {GazeboText::invitationCapacityReached, "В беседке нет свободных мест"},
        {GazeboText::invitationCurrentCallChanged, "Текущий звонок изменился. Нажмите «{target}» ещё раз."},
        {GazeboText::invitationLeaveAndJoinTitle, "Сменить звонок?"},
        {GazeboText::invitationLeaveAndJoinBody, "Вы сейчас в «{current}». Завершить его и подключиться к «{target}»?"},
        {GazeboText::invitationLeaveAndJoin, "Выйти и подключиться"},
        {GazeboText::invitationCancel, "Отмена"},
        {GazeboText::terminalDisconnected, "Соединение с беседкой завершено"},
        {GazeboText::terminalDeleted, "Беседка удалена"},
        {GazeboText::terminalRevoked, "Доступ к беседке отозван"},
    };
    // 42 of the 59 keys are listed; the assertion catches a row lost while editing the list.
    ASSERT_EQ(std::size(cases), 42u);
    // No locale is given, which means Russian.
    const S strings = S::forLocale();
    for (const auto &c : cases)
        EXPECT_EQ(strings.text(c.key), QString::fromUtf8(c.text)) << enumName(c.key);
}

// Each plain text can be reached in four ways: the getter, `text` by enumerator, `textOf` by name,
// and the property of the gadget. All four must agree. The list has 40 rows, the 42 shown keys
// less the two that need titles filled in and so have no plain getter.
TEST(GazeboPresentationStrings, OnePropertyPerPlainShownKeyReadsLikeTheKey)
{
    const struct {
        const char *name;
        // A pointer to the getter, so that the loop can call it next to the lookup by name; a
        // getter wired to the wrong key shows as a difference between the two.
        QString (S::*read)() const;
    } cases[] = {
        {"reconnecting", &S::reconnecting},
        {"callActionFailed", &S::callActionFailed},
        {"startScreenShare", &S::startScreenShare},
        {"stopScreenShare", &S::stopScreenShare},
        {"cancelScreenShare", &S::cancelScreenShare},
        {"enableSound", &S::enableSound},
        {"audioBlockedMessage", &S::audioBlockedMessage},
        {"audioEnabled", &S::audioEnabled},
        {"audioEnableFailed", &S::audioEnableFailed},
        {"microphoneSettings", &S::microphoneSettings},
        {"microphoneRetry", &S::microphoneRetry},
        {"microphoneUnavailable", &S::microphoneUnavailable},
        {"microphoneRetryFailed", &S::microphoneRetryFailed},
        {"microphoneSettingsFailed", &S::microphoneSettingsFailed},
        {"microphoneWindows", &S::microphoneWindows},
        {"audioDevicesTitle", &S::audioDevicesTitle},
        {"inputDevices", &S::inputDevices},
        {"outputDevices", &S::outputDevices},
        {"noInputDevices", &S::noInputDevices},
        {"noOutputDevices", &S::noOutputDevices},
        {"audioDeviceListFailed", &S::audioDeviceListFailed},
        {"microphoneSwitchFailed", &S::microphoneSwitchFailed},
        {"outputSwitchFailed", &S::outputSwitchFailed},
        {"invitationJoin", &S::invitationJoin},
        {"invitationReturnToCall", &S::invitationReturnToCall},
        {"invitationBusy", &S::invitationBusy},
        {"invitationRetry", &S::invitationRetry},
        {"invitationJoined", &S::invitationJoined},
        {"invitationAccepted", &S::invitationAccepted},
        {"invitationExpired", &S::invitationExpired},
        {"invitationRevoked", &S::invitationRevoked},
        {"invitationFailed", &S::invitationFailed},
        {"invitationSessionExpired", &S::invitationSessionExpired},
        {"invitationCapacityReached", &S::invitationCapacityReached},
        {"invitationLeaveAndJoinTitle", &S::invitationLeaveAndJoinTitle},
        {"invitationLeaveAndJoin", &S::invitationLeaveAndJoin},
        {"invitationCancel", &S::invitationCancel},
        {"terminalDisconnected", &S::terminalDisconnected},
        {"terminalDeleted", &S::terminalDeleted},
        {"terminalRevoked", &S::terminalRevoked},
    };
    const S strings;
    const QMetaObject &meta = S::staticMetaObject;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<GazeboText> key = fromName<GazeboText>(c.name);
        // Stops before the key is dereferenced if the name is no enumerator, for example after a
        // key was renamed in one place only.
        ASSERT_TRUE(key);
        EXPECT_EQ((strings.*c.read)(), strings.text(*key));
        EXPECT_EQ(strings.textOf(QString::fromLatin1(c.name)), strings.text(*key));
        const int index = meta.indexOfProperty(c.name);
        // `indexOfProperty` gives -1 for an unknown name. Property names are plain strings to the
        // meta-object, so a misspelt one is found at run time and not by the compiler.
        ASSERT_GE(index, 0);
        // The class is a gadget and not a QObject, so the value is read with `readOnGadget` from a
        // plain pointer.
        EXPECT_EQ(meta.property(index).readOnGadget(&strings).toString(), strings.text(*key));
    }
    // An unknown name gives an empty text, not the name itself and not a Russian fallback.
    EXPECT_EQ(strings.textOf(QStringLiteral("noSuchKey")), QString());
}

// The letter case of the code does not matter: "En" finds the "en" column. A code without a
// column, such as "de", gets Russian, and so do an empty and a missing locale.
TEST(GazeboPresentationStrings, LocaleChoosesAColumnAndFallsBackToRussian)
{
    const struct {
        std::optional<QString> locale;
        const char *language;
        const char *join;
    } cases[] = {
        {std::nullopt, "ru", "Подключиться"},
        {QStringLiteral("ru"), "ru", "Подключиться"},
        {QStringLiteral("RU"), "ru", "Подключиться"},
        {QStringLiteral("kk"), "kk", "Қосылу"},
        {QStringLiteral("En"), "en", "Join"},
        {QStringLiteral("uz"), "uz", "Ulanish"},
        {QStringLiteral("de"), "ru", "Подключиться"},
        {QStringLiteral("ru-RU"), "ru", "Подключиться"},
        {QString(), "ru", "Подключиться"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.value_or(QStringLiteral("<none>")).toStdString());
        const S strings = S::forLocale(c.locale);
        // `language` reports the column that was chosen, not the one asked for: "de" reads back as
        // "ru".
        EXPECT_EQ(strings.language(), QLatin1StringView(c.language));
        EXPECT_EQ(strings.invitationJoin(), QString::fromUtf8(c.join));
    }
}

// A language that lacks a key reads the Russian text of that key; a language the table lacks
// reads Russian throughout.
constexpr GazeboTextEntry kTestRussian[] = {
    {"invitationJoin", "Подключиться"},
    {"invitationBusy", "Подключаем…"},
};
// Leaves out `invitationBusy` on purpose; that gap is what the per-key fallback is tested on.
constexpr GazeboTextEntry kTestEnglish[] = {
    {"invitationJoin", "Join"},
};
constexpr GazeboLanguageColumn kTestTable[] = {
    {"ru", kTestRussian},
    {"en", kTestEnglish},
};
// With no Russian column there is nothing to fall back to, neither for a missing key nor for a
// missing language.
constexpr GazeboLanguageColumn kTableWithoutRussian[] = {
    {"en", kTestEnglish},
};

TEST(GazeboPresentationStrings, MissingKeysFallBackToRussianPerKey)
{
    // The English column is chosen and stays chosen. Only the key it lacks is read from the
    // Russian column, so the two texts below come from different languages.
    const S english = S::forLocale(QStringLiteral("en"), kTestTable);
    EXPECT_EQ(english.invitationJoin(), QStringLiteral("Join"));
    EXPECT_EQ(english.invitationBusy(), QStringLiteral("Подключаем…"));
    EXPECT_EQ(english.invitationCancel(), QString()); // in no column at all

    // "kk" exists in the real table but not in this one, so the whole object becomes Russian, and
    // `language` says so.
    const S unknown = S::forLocale(QStringLiteral("kk"), kTestTable);
    EXPECT_EQ(unknown.language(), QStringLiteral("ru"));
    EXPECT_EQ(unknown.invitationJoin(), QStringLiteral("Подключиться"));

    // Neither "uz" nor Russian is in this table. The result is an object with empty texts, not a
    // crash and not the English column.
    const S noRussian = S::forLocale(QStringLiteral("uz"), kTableWithoutRussian);
    EXPECT_EQ(noRussian.invitationJoin(), QString());
    // English is found here but lacks the key, and without Russian the fallback ends in an empty
    // text.
    EXPECT_EQ(S::forLocale(QStringLiteral("en"), kTableWithoutRussian).invitationBusy(),
              QString());
}

// The error arrives as a text, and that text is the key of the mapping. Three known texts have
// their own translation; all else, a missing error included, reads as the general failure.
TEST(GazeboPresentationStrings, InvitationErrorsMapOnlyOnAnExactMatch)
{
    const struct {
        // The first three rows use the shared constants rather than literals, so a changed
        // constant still maps. The near misses below them differ by letter case, an outer or
        // doubled space, or punctuation, and must not match: nothing is trimmed or folded.
        std::optional<QString> error;
        const char *shown;
    } cases[] = {
        {gazebo_texts::kSessionExpired, "Сессия истекла"},
        {gazebo_texts::kInvitationNoLongerValid, "Приглашение больше не действует"},
        {gazebo_texts::kGazeboFull, "В беседке нет свободных мест"},
        {std::nullopt, "Не удалось подключиться к беседке"},
        {QString(), "Не удалось подключиться к беседке"},
        {QStringLiteral("сессия истекла"), "Не удалось подключиться к беседке"},
        {QStringLiteral("Сессия истекла "), "Не удалось подключиться к беседке"},
        {QStringLiteral(" Сессия истекла"), "Не удалось подключиться к беседке"},
        {QStringLiteral("Сессия истекла."), "Не удалось подключиться к беседке"},
        {QStringLiteral("Приглашение больше не действует!"), "Не удалось подключиться к беседке"},
        {QStringLiteral("В беседке нет свободных  мест"), "Не удалось подключиться к беседке"},
        {QStringLiteral("В БЕСЕДКЕ НЕТ СВОБОДНЫХ МЕСТ"), "Не удалось подключиться к беседке"},
        {QStringLiteral("Нет соединения"), "Не удалось подключиться к беседке"},
    };
    const S strings;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error.value_or(QStringLiteral("<none>")).toStdString());
        // `c.shown` is Russian because `strings` has the default language; the mapping picks a
        // key, and the key is then read in the chosen language.
        EXPECT_EQ(strings.invitationError(c.error), QString::fromUtf8(c.shown));
    }
}

// Works like the invitation errors, with two known texts. Other reasons for the end of a call,
// even quite specific ones such as a failed reconnect, are shown as the general text.
TEST(GazeboPresentationStrings, TerminalMessagesMapOnlyOnAnExactMatch)
{
    // The deleted and the revoked gazebo have texts of their own. The rows with a small first
    // letter, a full stop or a doubled space check that close variants of them still get the
    // general text.
    const struct {
        std::optional<QString> message;
        const char *shown;
    } cases[] = {
        {gazebo_texts::kGazeboDeleted, "Беседка удалена"},
        {gazebo_texts::kGazeboAccessRevoked, "Доступ к беседке отозван"},
        {QStringLiteral("Звонок завершён"), "Соединение с беседкой завершено"},
        {QStringLiteral("Не удалось восстановить соединение с беседкой"),
         "Соединение с беседкой завершено"},
        {QStringLiteral("Не удалось безопасно завершить операцию микрофона"),
         "Соединение с беседкой завершено"},
        {QStringLiteral("беседка удалена"), "Соединение с беседкой завершено"},
        {QStringLiteral("Беседка удалена."), "Соединение с беседкой завершено"},
        {QStringLiteral("Доступ к беседке  отозван"), "Соединение с беседкой завершено"},
        {std::nullopt, "Соединение с беседкой завершено"},
    };
    const S strings;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(strings.terminalDisconnectMessage(c.message), QString::fromUtf8(c.shown));
    }
}

// Titles are free text typed by users and may look like a placeholder. The template has to be
// filled in one pass, so that an inserted title is not searched again.
TEST(GazeboPresentationStrings, TitlesAreInsertedExactlyAsTheyAreInOnePass)
{
    // Take the current title "A {target} B" with the target "Кухня". Replacing {current} first and
    // {target} second would also fill the inserted part and give "A Кухня B". The row with the
    // target "{current}" catches the same mistake in the opposite order.
    const struct {
        const char *current;
        const char *target;
        const char *body;
    } cases[] = {
        {"Планёрка", "Кухня", "Вы сейчас в «Планёрка». Завершить его и подключиться к «Кухня»?"},
        {"«Ёлка»", "\"Кавычки\"",
         "Вы сейчас в ««Ёлка»». Завершить его и подключиться к «\"Кавычки\"»?"},
        {"{braces}", "{}", "Вы сейчас в «{braces}». Завершить его и подключиться к «{}»?"},
        {"A {target} B", "Кухня",
         "Вы сейчас в «A {target} B». Завершить его и подключиться к «Кухня»?"},
        {"Кухня", "{current}", "Вы сейчас в «Кухня». Завершить его и подключиться к «{current}»?"},
        {"", "", "Вы сейчас в «». Завершить его и подключиться к «»?"},
    };
    const S strings;
    for (const auto &c : cases) {
        // Traces the current title only; it differs in each row, so it is enough to tell them
        // apart.
        SCOPED_TRACE(c.current);
        EXPECT_EQ(strings.invitationLeaveAndJoinBody(QString::fromUtf8(c.current),
                                                     QString::fromUtf8(c.target)),
                  QString::fromUtf8(c.body));
    }
    // The text with a single placeholder follows the same rule: a title that contains "{target}"
    // is inserted once and left as it is.
    EXPECT_EQ(strings.invitationCurrentCallChanged(QStringLiteral("{target} «x»")),
              QStringLiteral("Текущий звонок изменился. Нажмите «{target} «x»» ещё раз."));
}

// The hint on how to allow the microphone depends on the operating system, because the way to the
// setting differs between them. Fuchsia has no text of its own and gets the generic one.
TEST(GazeboPresentationStrings, MicrophoneNoticeFollowsTheTargetPlatformOnly)
{
    const S strings;
    const struct {
        GazeboTargetPlatform platform;
        GazeboText key;
    } cases[] = {
        {GazeboTargetPlatform::android, GazeboText::microphoneAndroid},
        {GazeboTargetPlatform::fuchsia, GazeboText::microphoneGeneric},
        {GazeboTargetPlatform::iOS, GazeboText::microphoneIOS},
        {GazeboTargetPlatform::linuxDesktop, GazeboText::microphoneLinux},
        {GazeboTargetPlatform::macOS, GazeboText::microphoneMacOS},
        {GazeboTargetPlatform::windows, GazeboText::microphoneWindows},
    };
    for (const auto &c : cases) {
        // Both values of the web flag must give the same text for a platform, so the flag takes no
        // part in the choice.
        for (const bool web : {false, true})
            EXPECT_EQ(strings.microphonePermissionMessage({web, c.platform}), strings.text(c.key));
    }
    // Pins the value for this build: not web, on Windows. A port to another system has to change
    // this expectation together with `current`.
    EXPECT_EQ(GazeboPresentationPlatform::current(),
              (GazeboPresentationPlatform{false, GazeboTargetPlatform::windows}));
    // Compared with the written-out text and not with a key, so this shows what a user of this
    // build really reads.
    EXPECT_EQ(strings.microphonePermissionMessage(GazeboPresentationPlatform::current()),
              QStringLiteral("Разрешите доступ к микрофону в настройках конфиденциальности Windows, "
                             "затем нажмите «Повторить»."));
}

} // namespace
