/*
 * Defines the text keys, the shape of the language table and the reader that joins the two. An
 * enumerator is turned into its name, the name is searched in the chosen language's column and
 * then in the Russian one, and the UTF-8 text found becomes a QString. C++ reads through text() or
 * a named getter, and QML through constant properties, textOf() or the invokable methods. The
 * reader holds only pointers into the table, so the table must outlive every reader made from it.
 */
#pragma once
// The texts of the call screen, the audio devices dialog, the invitation card, the call-switch
// confirmation and the toast that says why a call ended: one table with a column per language
// (ru, kk, en, uz), read by key. The client always chooses Russian; a language without a key
// falls back to its Russian text.
//
// C++: `GazeboPresentationStrings::forLocale().invitationBusy()`. QML: the `GazeboStrings`
// singleton, `GazeboStrings.texts.invitationBusy`.

#include "core/util/enum_names.h"
#include "features/gazebos/presentation/gazebo_presentation_platform.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>
#include <span>
#include <string_view>

namespace quillora {

// Every key of the table, in table order.
enum class GazeboText {
    // A new key needs an enumerator here, its name in the list below and a table entry spelled the
    // same way. To be a QML property it also needs a getter and a Q_PROPERTY line; without them it
    // is still readable through text() and textOf().
    enableSound,
    audioBlockedMessage,
    audioEnabled,
    audioEnableFailed,
    callActionFailed,
    microphoneSettings,
    microphoneRetry,
    microphoneUnavailable,
    microphoneRetryFailed,
    microphoneSettingsFailed,
    // This key and the next have no getter or property and are read with text() or textOf().
    browserMicrophoneInstructions,
    browserMicrophoneHowTo,
    // The first of the platform texts that microphonePermissionMessage() chooses from. Apart from
    // the Windows one, they have no getter of their own.
    microphoneMacOS,
    microphoneIOS,
    microphoneAndroid,
    // Also the answer for a platform value that the choice does not name.
    microphoneWindows,
    microphoneLinux,
    // Chosen for fuchsia, the one platform without a text named after it.
    microphoneGeneric,
    inputDevices,
    outputDevices,
    noInputDevices,
    noOutputDevices,
    // Read by key only, like the browser variant after it.
    outputSelectionUnsupported,
    browserOutputSelectionUnsupported,
    audioDeviceListFailed,
    audioDeviceSwitchFailed,
    microphoneSwitchFailed,
    outputSwitchFailed,
    outputTestFailed,
    audioDevicesTitle,
    // Has no getter, so QML reaches it with textOf("outputTest").
    outputTest,
    reconnecting,
    cancelScreenShare,
    stopScreenShare,
    startScreenShare,
    // From here to screenShareSettings the keys have no getters and are read by key.
    screenSharePermissionTitle,
    screenSharePermissionBody,
    screenShareLater,
    screenShareRelaunch,
    screenShareSettings,
    // The card's status when the person is in the invited call; it takes precedence over the
    // revoked, expired and accepted texts.
    invitationJoined,
    // Used only while the invitation has not expired, whether the acceptance is in the message or
    // was made in this session.
    invitationAccepted,
    // Serves two paths: the status of an invitation that is no longer live, and the answer of
    // invitationError() for one that is no longer valid.
    invitationExpired,
    // Checked before expiry, so an invitation that was revoked and has also run out reads as
    // revoked.
    invitationRevoked,
    // The action's label when there is neither a call to return to nor a recorded error.
    invitationJoin,
    // Takes precedence over the retry label: a person already in the call is offered the way back
    // even if an error is recorded.
    invitationReturnToCall,
    // The card receives this label whether or not an accept is running; its busy flag is a
    // separate value.
    invitationBusy,
    // Replaces the join label once the card has an error text.
    invitationRetry,
    // The catch-all of invitationError(), so an error text it does not know still gives the card a
    // line to show.
    invitationFailed,
    invitationSessionExpired,
    invitationCapacityReached,
    invitationLeaveAndJoinTitle,
    // A pattern, not a finished sentence: text() and textOf() return it with its placeholders
    // unfilled. Use the method of the same name, which takes both titles.
    invitationLeaveAndJoinBody,
    invitationLeaveAndJoin,
    invitationCancel,
    // Also a pattern, in which only {target} is filled.
    invitationCurrentCallChanged,
    // Chosen for any terminal message other than the two exact ones behind the next keys, and for
    // no message.
    terminalDisconnected,
    terminalDeleted,
    terminalRevoked,
};
// These names are the link between enum and table. text() searches the table for the name given
// here, so a spelling that differs from the table's key finds nothing in either column and yields
// an empty string. textOf() uses the same pairs in the other direction.
QUILLORA_ENUM_NAMES(GazeboText,
                    {GazeboText::enableSound, "enableSound"},
                    {GazeboText::audioBlockedMessage, "audioBlockedMessage"},
                    {GazeboText::audioEnabled, "audioEnabled"},
                    {GazeboText::audioEnableFailed, "audioEnableFailed"},
                    {GazeboText::callActionFailed, "callActionFailed"},
                    {GazeboText::microphoneSettings, "microphoneSettings"},
                    {GazeboText::microphoneRetry, "microphoneRetry"},
                    {GazeboText::microphoneUnavailable, "microphoneUnavailable"},
                    {GazeboText::microphoneRetryFailed, "microphoneRetryFailed"},
                    {GazeboText::microphoneSettingsFailed, "microphoneSettingsFailed"},
                    {GazeboText::browserMicrophoneInstructions, "browserMicrophoneInstructions"},
                    {GazeboText::browserMicrophoneHowTo, "browserMicrophoneHowTo"},
                    {GazeboText::microphoneMacOS, "microphoneMacOS"},
                    {GazeboText::microphoneIOS, "microphoneIOS"},
                    {GazeboText::microphoneAndroid, "microphoneAndroid"},
                    {GazeboText::microphoneWindows, "microphoneWindows"},
                    {GazeboText::microphoneLinux, "microphoneLinux"},
                    {GazeboText::microphoneGeneric, "microphoneGeneric"},
                    {GazeboText::inputDevices, "inputDevices"},
                    {GazeboText::outputDevices, "outputDevices"},
                    {GazeboText::noInputDevices, "noInputDevices"},
                    {GazeboText::noOutputDevices, "noOutputDevices"},
                    {GazeboText::outputSelectionUnsupported, "outputSelectionUnsupported"},
                    {GazeboText::browserOutputSelectionUnsupported, "browserOutputSelectionUnsupported"},
                    {GazeboText::audioDeviceListFailed, "audioDeviceListFailed"},
                    {GazeboText::audioDeviceSwitchFailed, "audioDeviceSwitchFailed"},
                    {GazeboText::microphoneSwitchFailed, "microphoneSwitchFailed"},
                    {GazeboText::outputSwitchFailed, "outputSwitchFailed"},
                    {GazeboText::outputTestFailed, "outputTestFailed"},
                    {GazeboText::audioDevicesTitle, "audioDevicesTitle"},
                    {GazeboText::outputTest, "outputTest"},
                    {GazeboText::reconnecting, "reconnecting"},
                    {GazeboText::cancelScreenShare, "cancelScreenShare"},
                    {GazeboText::stopScreenShare, "stopScreenShare"},
                    {GazeboText::startScreenShare, "startScreenShare"},
                    {GazeboText::screenSharePermissionTitle, "screenSharePermissionTitle"},
                    {GazeboText::screenSharePermissionBody, "screenSharePermissionBody"},
                    {GazeboText::screenShareLater, "screenShareLater"},
                    {GazeboText::screenShareRelaunch, "screenShareRelaunch"},
                    {GazeboText::screenShareSettings, "screenShareSettings"},
                    {GazeboText::invitationJoined, "invitationJoined"},
                    {GazeboText::invitationAccepted, "invitationAccepted"},
                    {GazeboText::invitationExpired, "invitationExpired"},
                    {GazeboText::invitationRevoked, "invitationRevoked"},
                    {GazeboText::invitationJoin, "invitationJoin"},
                    {GazeboText::invitationReturnToCall, "invitationReturnToCall"},
                    {GazeboText::invitationBusy, "invitationBusy"},
                    {GazeboText::invitationRetry, "invitationRetry"},
                    {GazeboText::invitationFailed, "invitationFailed"},
                    {GazeboText::invitationSessionExpired, "invitationSessionExpired"},
                    {GazeboText::invitationCapacityReached, "invitationCapacityReached"},
                    {GazeboText::invitationLeaveAndJoinTitle, "invitationLeaveAndJoinTitle"},
                    {GazeboText::invitationLeaveAndJoinBody, "invitationLeaveAndJoinBody"},
                    {GazeboText::invitationLeaveAndJoin, "invitationLeaveAndJoin"},
                    {GazeboText::invitationCancel, "invitationCancel"},
                    {GazeboText::invitationCurrentCallChanged, "invitationCurrentCallChanged"},
                    {GazeboText::terminalDisconnected, "terminalDisconnected"},
                    {GazeboText::terminalDeleted, "terminalDeleted"},
                    {GazeboText::terminalRevoked, "terminalRevoked"});

// One text of one language, and one language's column of the table. Texts are UTF-8.
struct GazeboTextEntry {
    // Must equal the enumerator's registered name exactly, case included.
    std::string_view key;
    // A null pointer counts as a missing text and leads to the Russian one; an empty text counts
    // as present.
    const char *text;
};
// Owns nothing: the code, the entries and their characters are views of storage kept elsewhere,
// which has to stay alive and in place while readers point at the column.
struct GazeboLanguageColumn {
    // Must be in lower case. forLocale() lower-cases the requested locale but not this code, so a
    // column named "EN" would never be chosen.
    std::string_view code;
    // Searched from the front for each read, so the order does not affect the result unless a key
    // occurs twice; then the first entry wins.
    std::span<const GazeboTextEntry> texts;
};
using GazeboStringTable = std::span<const GazeboLanguageColumn>;

// The client's table: ru, kk, en, uz, each with every key in table order.
GazeboStringTable gazeboPresentationTable();

// A small value made of two pointers: copies are cheap and read the same table. It has no setters,
// so another language means another object.
class GazeboPresentationStrings {
    // The properties are CONSTANT because the columns never change within one object. QML bindings
    // are therefore not told of a language change unless the object itself is replaced.
    Q_GADGET
    Q_PROPERTY(QString language READ language CONSTANT)
    Q_PROPERTY(QString enableSound READ enableSound CONSTANT)
    Q_PROPERTY(QString audioBlockedMessage READ audioBlockedMessage CONSTANT)
    Q_PROPERTY(QString audioEnabled READ audioEnabled CONSTANT)
    Q_PROPERTY(QString audioEnableFailed READ audioEnableFailed CONSTANT)
    Q_PROPERTY(QString callActionFailed READ callActionFailed CONSTANT)
    Q_PROPERTY(QString microphoneSettings READ microphoneSettings CONSTANT)
    Q_PROPERTY(QString microphoneRetry READ microphoneRetry CONSTANT)
    Q_PROPERTY(QString microphoneUnavailable READ microphoneUnavailable CONSTANT)
    Q_PROPERTY(QString microphoneRetryFailed READ microphoneRetryFailed CONSTANT)
    Q_PROPERTY(QString microphoneSettingsFailed READ microphoneSettingsFailed CONSTANT)
    Q_PROPERTY(QString microphoneWindows READ microphoneWindows CONSTANT)
    Q_PROPERTY(QString inputDevices READ inputDevices CONSTANT)
    Q_PROPERTY(QString outputDevices READ outputDevices CONSTANT)
    Q_PROPERTY(QString noInputDevices READ noInputDevices CONSTANT)
    Q_PROPERTY(QString noOutputDevices READ noOutputDevices CONSTANT)
    Q_PROPERTY(QString audioDeviceListFailed READ audioDeviceListFailed CONSTANT)
    Q_PROPERTY(QString microphoneSwitchFailed READ microphoneSwitchFailed CONSTANT)
    Q_PROPERTY(QString outputSwitchFailed READ outputSwitchFailed CONSTANT)
    Q_PROPERTY(QString audioDevicesTitle READ audioDevicesTitle CONSTANT)
    Q_PROPERTY(QString reconnecting READ reconnecting CONSTANT)
    Q_PROPERTY(QString cancelScreenShare READ cancelScreenShare CONSTANT)
    Q_PROPERTY(QString stopScreenShare READ stopScreenShare CONSTANT)
    Q_PROPERTY(QString startScreenShare READ startScreenShare CONSTANT)
    Q_PROPERTY(QString invitationJoined READ invitationJoined CONSTANT)
    Q_PROPERTY(QString invitationAccepted READ invitationAccepted CONSTANT)
    Q_PROPERTY(QString invitationExpired READ invitationExpired CONSTANT)
    Q_PROPERTY(QString invitationRevoked READ invitationRevoked CONSTANT)
    Q_PROPERTY(QString invitationJoin READ invitationJoin CONSTANT)
    Q_PROPERTY(QString invitationReturnToCall READ invitationReturnToCall CONSTANT)
    Q_PROPERTY(QString invitationBusy READ invitationBusy CONSTANT)
    Q_PROPERTY(QString invitationRetry READ invitationRetry CONSTANT)
    Q_PROPERTY(QString invitationFailed READ invitationFailed CONSTANT)
    Q_PROPERTY(QString invitationSessionExpired READ invitationSessionExpired CONSTANT)
    Q_PROPERTY(QString invitationCapacityReached READ invitationCapacityReached CONSTANT)
    Q_PROPERTY(QString invitationLeaveAndJoinTitle READ invitationLeaveAndJoinTitle CONSTANT)
    Q_PROPERTY(QString invitationLeaveAndJoin READ invitationLeaveAndJoin CONSTANT)
    Q_PROPERTY(QString invitationCancel READ invitationCancel CONSTANT)
    Q_PROPERTY(QString terminalDisconnected READ terminalDisconnected CONSTANT)
    Q_PROPERTY(QString terminalDeleted READ terminalDeleted CONSTANT)
    Q_PROPERTY(QString terminalRevoked READ terminalRevoked CONSTANT)
public:
    // Russian of the client's table.
    GazeboPresentationStrings();

    // The language of `locale` (lower-cased); none, or a code the table lacks, gives "ru".
    // A table without a "ru" column answers empty texts.
    static GazeboPresentationStrings forLocale(const std::optional<QString> &locale = std::nullopt,
                                               GazeboStringTable table = gazeboPresentationTable());

    // The chosen language's text of `key`, or its Russian text when the language lacks it.
    QString text(GazeboText key) const;
    // The same by the key's name, for QML; empty for a name that is no key.
    Q_INVOKABLE QString textOf(const QString &key) const;
    // The code of the column in use, not the locale asked for: a request for a language the table
    // lacks answers "ru". Empty when no column was found at all.
    QString language() const;

    // The switch confirmation's body with both titles inserted as they are, in one pass: a
    // title that holds "{target}", braces or guillemets is never rewritten.
    Q_INVOKABLE QString invitationLeaveAndJoinBody(const QString &current,
                                                   const QString &target) const;
    // Filled in one pass like the body above, so braces in the title stay as typed.
    Q_INVOKABLE QString invitationCurrentCallChanged(const QString &target) const;
    // The card's text for the error the invitation controller recorded, by exact comparison:
    // the session, expiry and capacity texts keep their own wording; anything else, and no
    // error, reads as the failure to connect.
    QString invitationError(const std::optional<QString> &error) const;
    // The toast for the call controller's terminal message, by exact comparison: deleted,
    // revoked, anything else disconnected.
    QString terminalDisconnectMessage(const std::optional<QString> &message) const;
    // Chosen by platform.platform alone. For GazeboPresentationPlatform::current() this is the
    // Windows text, the same that microphoneWindows() gives.
    QString microphonePermissionMessage(GazeboPresentationPlatform platform) const;

    // Each getter from here on fixes one key and calls text(), so the Russian fallback holds for
    // all of them. Each call searches the column again and builds a new string, so keep the result
    // when it is needed repeatedly in a loop.
    QString enableSound() const { return text(GazeboText::enableSound); }
    QString audioBlockedMessage() const { return text(GazeboText::audioBlockedMessage); }
    QString audioEnabled() const { return text(GazeboText::audioEnabled); }
    QString audioEnableFailed() const { return text(GazeboText::audioEnableFailed); }
    QString callActionFailed() const { return text(GazeboText::callActionFailed); }
    QString microphoneSettings() const { return text(GazeboText::microphoneSettings); }
    QString microphoneRetry() const { return text(GazeboText::microphoneRetry); }
    QString microphoneUnavailable() const { return text(GazeboText::microphoneUnavailable); }
    QString microphoneRetryFailed() const { return text(GazeboText::microphoneRetryFailed); }
    QString microphoneSettingsFailed() const { return text(GazeboText::microphoneSettingsFailed); }
    // Answers the Windows text whatever the platform; microphonePermissionMessage() is the one
    // that chooses.
    QString microphoneWindows() const { return text(GazeboText::microphoneWindows); }
    QString inputDevices() const { return text(GazeboText::inputDevices); }
    QString outputDevices() const { return text(GazeboText::outputDevices); }
    QString noInputDevices() const { return text(GazeboText::noInputDevices); }
    QString noOutputDevices() const { return text(GazeboText::noOutputDevices); }
    QString audioDeviceListFailed() const { return text(GazeboText::audioDeviceListFailed); }
    QString microphoneSwitchFailed() const { return text(GazeboText::microphoneSwitchFailed); }
    QString outputSwitchFailed() const { return text(GazeboText::outputSwitchFailed); }
    QString audioDevicesTitle() const { return text(GazeboText::audioDevicesTitle); }
    QString reconnecting() const { return text(GazeboText::reconnecting); }
    QString cancelScreenShare() const { return text(GazeboText::cancelScreenShare); }
    QString stopScreenShare() const { return text(GazeboText::stopScreenShare); }
    QString startScreenShare() const { return text(GazeboText::startScreenShare); }
    QString invitationJoined() const { return text(GazeboText::invitationJoined); }
    QString invitationAccepted() const { return text(GazeboText::invitationAccepted); }
    // Gives the same wording as invitationError() for an invitation that is no longer valid, so
    // the card's status and its error agree.
    QString invitationExpired() const { return text(GazeboText::invitationExpired); }
    QString invitationRevoked() const { return text(GazeboText::invitationRevoked); }
    QString invitationJoin() const { return text(GazeboText::invitationJoin); }
    QString invitationReturnToCall() const { return text(GazeboText::invitationReturnToCall); }
    QString invitationBusy() const { return text(GazeboText::invitationBusy); }
    QString invitationRetry() const { return text(GazeboText::invitationRetry); }
    // The plain text of the general failure; invitationError() decides when a recorded error is
    // shown with it.
    QString invitationFailed() const { return text(GazeboText::invitationFailed); }
    QString invitationSessionExpired() const { return text(GazeboText::invitationSessionExpired); }
    QString invitationCapacityReached() const { return text(GazeboText::invitationCapacityReached); }
    // The title and the two buttons of the confirmation need no values and can be properties. The
    // body needs both gazebo titles, so it is an invokable method instead.
    QString invitationLeaveAndJoinTitle() const { return text(GazeboText::invitationLeaveAndJoinTitle); }
    QString invitationLeaveAndJoin() const { return text(GazeboText::invitationLeaveAndJoin); }
    QString invitationCancel() const { return text(GazeboText::invitationCancel); }
    // This getter and the two after it return fixed texts; terminalDisconnectMessage() picks among
    // the same three keys from a message.
    QString terminalDisconnected() const { return text(GazeboText::terminalDisconnected); }
    QString terminalDeleted() const { return text(GazeboText::terminalDeleted); }
    QString terminalRevoked() const { return text(GazeboText::terminalRevoked); }

private:
    // Takes the columns as found, null included. Being private, it leaves forLocale() and the
    // default constructor as the ways to make a reader from a table.
    GazeboPresentationStrings(const GazeboLanguageColumn *chosen,
                              const GazeboLanguageColumn *fallback);

    // The requested language's column, or the Russian one when that was not found. Null only if
    // the table has neither; text() then answers empty strings. Not owned.
    const GazeboLanguageColumn *m_chosen = nullptr;
    // The Russian column, or null if the table has none. It can be the same column as m_chosen; a
    // missing key is then searched twice with the same result.
    const GazeboLanguageColumn *m_fallback = nullptr;
};

} // namespace quillora

// Lets the class travel in a QVariant. The macro has to stand outside the namespace with the
// qualified name, and it relies on the public default constructor and copying.
Q_DECLARE_METATYPE(quillora::GazeboPresentationStrings)
