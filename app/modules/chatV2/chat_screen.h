#pragma once
// The room screen: one chat room's conversation. This part holds the room's state and its message
// flow over the process-wide chat connection: requests, the handling of every event of the room, the
// message list and its order, pending messages and their confirmation, paging back, seen marks,
// deletion, user status, the members request and the screen's lifecycle. The list, bubbles and
// composer draw from this state.

#include "modules/chatV2/chat_message.h"
#include "modules/chatV2/websocket_manager.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;
class ChatMessageModel;
class ChatMessageView;
class ChatSpinner;
class VoiceRecorder;
namespace chat {
class FadeIn;
}

class ChatScreen final : public QWidget {
    Q_OBJECT
public:
    // Waits of the room; tests scale them down.
    struct Timings {
        std::chrono::milliseconds setupDelay{500};        // listener set-up → newest page
        std::chrono::milliseconds loadingTimeout{10'000}; // newest page and paging
        std::chrono::milliseconds resumeDelay{500};
        std::chrono::milliseconds uploadTimeout{60'000}; // an upload may stand still this long
        std::chrono::milliseconds sendTimeout{10'000};   // a sent message awaits its confirmation
        std::chrono::milliseconds seenPause{1'000};      // between two seen marks
    };

    ChatScreen(QString roomIdText, QString roomTitle, QString fallbackUsername, QString openerSessionToken, QString roomDescription,
               QWidget* parent = nullptr);
    ChatScreen(QString roomIdText, QString roomTitle, QString fallbackUsername, QString openerSessionToken, QString roomDescription,
               Timings timings, WebSocketManager* manager, QWidget* parent = nullptr);
    ~ChatScreen() override;

    const QString roomIdText;
    const QString roomTitle;
    const QString fallbackUsername;
    const QString openerSessionToken;
    const QString roomDescription;

    // ---- state read by the view and the composer ----
    const QList<ChatMessageEntry>& messages() const { return _messages; }
    bool isLoading() const { return _isLoading; }
    bool isLoadingMore() const { return _isLoadingMore; }
    bool isSending() const { return _isSending; }
    bool isConnected() const { return _isConnected; }
    QString storageUrl() const { return _storageUrl; }
    QString baseUrl() const { return _baseUrl; }
    // The preference "username", else the fallback; read when the room opens and again at each event
    // of the server, not at each use (a list lays thousands of bubbles out).
    QString ownName() const { return ownName_; }
    bool isOwn(const ChatMessageEntry& entry) const { return entry.username == ownName_; }
    // The session token of the room's requests: the preference "chat_session_token", else the
    // manager's, else the opener's until the first re-registration.
    QString sessionToken() const;

    // ---- operations of the view and the composer ----
    void _getLastMessages();
    // The user starts to scroll the list (a key, a turn of the wheel or a gesture on it, a press on the
    // scroll bar); then each place the scrolling reaches. Near the top the room asks for older messages:
    // one request at a time, and after one that brought nothing older only in the user's next scroll.
    void onScrollIntent();
    void onScrollPosition(int pixelsFromTop);
    void _loadPreviousMessages();
    bool _canDeleteMessage(const ChatMessageEntry& entry) const;
    void _deleteMessage(const ChatMessageEntry& entry);
    void _checkUserStatus(const QString& username);
    void _getRoomDetails();
    // The composer: a pending entry appended at the end; the flag of a message awaiting confirmation.
    // Answers the entry's row key.
    quint64 addPendingMessage(ChatMessageBody body);
    void setSending(bool sending);
    void _removeOptimisticMessage();
    void _showSnackBar(const QString& text, bool isError = false);
    // Sends the frame with the session token and "room" added to its data; `onAnswer` hears the end
    // of a request whose answer may name none (WebSocketManager::send), within `wait` (the loading
    // time-out when zero). A history page this room asked for comes to this room alone.
    bool sendRoomEvent(const char* event, boost::json::object data, ChatAnswerHandler onAnswer = {}, std::chrono::milliseconds wait = {});

    // ---- the view ----
    // "now" of the date labels and the delete rule.
    QDateTime now() const;
    bool _shouldShowDateSeparator(int index) const;
    void _showMessageActions(int messageIndex);
    void _copyMessage(const ChatMessageEntry& entry);
    QCoro::Task<> _showDeleteDialog(ChatMessageEntry entry);
    void _openImageViewer(int messageIndex, int tile);
    QCoro::Task<> _openDocument(QString url, QString name);
    ChatMessageView* messageView() const { return list_; }
    QWidget* connectionBanner() const { return banner_; }
    QWidget* emptyState() const { return emptyState_; }
    QWidget* loadingState() const { return loadingState_; }
    QLabel* roomTile() const { return roomTile_; }
    // The open action sheet (nullptr when none) and its offers.
    QWidget* actionSheet() const { return actionSheet_; }
    QStringList actionSheetOffers() const;

    // ---- the composer ----
    QPlainTextEdit* messageField() const { return _messageController; }
    QString typedText() const { return _typedText; }
    const QStringList& selectedImages() const { return _selectedImages; }
    const QStringList& selectedFiles() const { return _selectedFiles; }
    void addSelectedImages(const QStringList& paths);
    void addSelectedFiles(const QStringList& paths);
    void removeSelectedImage(int position);
    void removeSelectedFile(int position);
    QPushButton* sendButton() const { return sendButton_; }
    VoiceRecorder* voiceRecorder() const { return recorder_; }
    QToolButton* attachButton() const { return attachButton_; }
    QToolButton* cameraButton() const { return cameraButton_; }
    QWidget* selectedStrip() const { return selectedStrip_; }
    QWidget* emojiSheet() const { return emojiSheet_; }
    // True while a send runs, its uploads included.
    bool isSendRunning() const { return sendRunning_; }

    QCoro::Task<> _sendMessage();
    // Uploads each file to the chat server's `endpoint` as the form part `field`: the stored addresses;
    // a failed upload marks the send failed.
    QCoro::Task<QStringList> _uploadAll(QStringList paths, QString endpoint, QString field, QString token);
    QCoro::Task<std::optional<boost::json::value>> _uploadVoice(std::optional<QString> voice, QString token);
    quint64 _addOptimisticMessage(ChatMessageBody body);
    QCoro::Task<> _showFilePickerOptions();
    QCoro::Task<> _pickImages();
    QCoro::Task<> _pickFiles();
    QCoro::Task<> _takePhoto();
    void _showEmojiPicker();
    void appendEmoji(const QString& emoji);
    QCoro::Task<bool> requestMicrophonePermission();

    // Application lifecycle (the application becoming active or not).
    void onResumed();
    void onPaused();

    // The events of the room's listener "chat_" + room.
    void _handleWebSocketMessage(const boost::json::object& frame);

signals:
    void messagesChanged();         // the list or a flag changed: redraw
    void scrollToBottomRequested(); // after the next frame, the list goes to its end
    void fadeIn();
    void fadeReset();
    void hapticPulse();
    void deletedBanner(); // "Deleted Successfully"
    void noticeShown(const QString& text, bool isError);
    // The members answer of the room's own request (once per request).
    void roomUsersArrived(const boost::json::array& users, const boost::json::array& owners);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    void rebuildView();
    QWidget* _buildAppBar();
    QWidget* _buildConnectionBanner();
    QWidget* _buildEmptyState();
    QWidget* _buildMessageInput();
    void _buildSelectedFiles();
    void refreshComposer();
    void openProfile(const boost::json::array& users, const boost::json::array& owners);
    void _setupMessageListener();
    void _clearChatData();
    void _handleLastMessages(const boost::json::value* data);
    // A page of older messages: the answer to the user's paging (`asked`), or one the room heard.
    void _handlePreviousMessages(const boost::json::value* data, bool asked = false);
    void loadingTimedOut();
    void _handleNewMessage(const boost::json::value* data);
    void _handleMessageResponse(const boost::json::object& frame);
    void _handleDeleteMessageResponse(const boost::json::object& frame);
    void _handleConnectionStatus(const boost::json::value* data);
    void _handleRoomUsers(const boost::json::object& frame);
    void _handleUserStatusResponse(const boost::json::object& frame);
    // True when the answer's "data" names a room other than this one: only that room acts on it.
    bool answersAnotherRoom(const boost::json::object& frame) const;
    // A copy the server stored of an own message takes the place of the pending entry of the send it
    // is: the oldest send whose whole body it holds, of a message stored after the newest the room had
    // listed when the send was made (by the server's ids, else its stamps), and, for a copy read after
    // a reconnect, a send whose connection went (a live copy: one whose connection is still there). A
    // send that ended unsent may still have been stored: its copy settles it too. That send alone is
    // over; true when one was settled.
    bool standInForPending(const ChatMessageEntry& copy, bool afterReconnect);
    // The outcomes of a send: its answer, its time-out, the loss of its connection.
    void sendAnswered(quint64 number, ChatRequestEnd end, const boost::json::object* answer);
    void sendTimedOut(quint64 number, bool lostOnly = false);
    // A send lost with its connection whose own wait ended before a catch-up told its outcome.
    void learnLostSend(quint64 number);
    // The send is shown as not sent: its text, pictures and files go back to the composer. Unless the
    // server refused it, it may still be confirmed later.
    void sendNotSent(quint64 number, const QString& notice, bool refused = false);
    void endSend(quint64 number);
    int pendingIndexOf(quint64 rowKey) const; // the pending entry with that row key; -1 when none
    void _markMessageAsSeen(const ChatMessageEntry& entry);
    void _markLastMessageAsSeen();
    void sendSeenMark();
    void _reconnectWebSocket();
    // After a reconnect: asks again for what went with the connection and merges the newest page.
    void catchUp();
    void askNewestAgain(); // the newest page, merged by id, or loaded anew into an empty list
    void giveBackUnstoredSends();
    void askCatchUpPage(const char* event, boost::json::object data, int catchUp);
    void askOlderThan(std::int64_t oldest);
    void mergeById(QList<ChatMessageEntry> page);
    void readOwnName();
    // Every change of _messages goes through these; each tells the list which rows changed. The list
    // stays ordered by sentAt (entries of one moment in the order they came).
    ChatMessageModel* model() const;
    int placeFor(qint64 sentAt) const;           // after the entries of that moment
    int indexOfId(const boost::json::value& id); // the first entry with that id; -1 when none
    // At `preferred` when the order allows; an id already listed stays as it is (its index is answered).
    int insertEntry(ChatMessageEntry entry, int preferred = -1);
    void insertEntriesAt(int at, QList<ChatMessageEntry> entries); // a run in order that fits at `at`
    void removeEntryAt(int index);
    void replaceEntryAt(int index, ChatMessageEntry entry);
    void confirmEntryAt(int index, const boost::json::value& id);
    void removeAllEntries();
    void admit(ChatMessageEntry& entry);         // a row key; indexed by id
    void release(const ChatMessageEntry& entry); // the reverse, once it has left the list
    void trace(const QString& line) const;
    std::optional<std::int64_t> oldestId() const;

    Timings timings_;
    WebSocketManager* _webSocketManager;
    QString listenerKey_;
    QList<ChatMessageEntry> _messages;
    QHash<QString, qint64> idStamps_; // id as text -> sentAt of the entries with that id
    int pendingCount_ = 0;            // pending entries in _messages
    quint64 lastRowKey_ = 0;
    boost::json::value seenToSend_; // the newest message to mark seen once the pause ends; null when none
    QTimer seenPause_;
    QString ownName_;
    bool _isLoading = true;
    bool _isLoadingMore = false;
    bool _isSending = false;
    bool _isConnected = true;
    QString _storageUrl;
    QString _baseUrl;

    int loadingGeneration_ = 0; // the newest-page request a time-out belongs to
    int pagingGeneration_ = 0;
    quint64 scrollIntent_ = 0; // the user's scrolls, counted as they start
    // The scroll during which a request for older messages ended without adding any (an empty reply, a
    // reply that is no list, its time-out, its connection lost): the next request waits for a later one.
    std::optional<quint64> pagingHeldAt_;
    void pagingEnded(int generation); // the request went unanswered
    bool membersAgain_ = false;       // the members request went with its connection
    int newestTimeOuts_ = 0;          // newest pages timed out in a row: the reconnects they cause ask again at most once
    int catchUps_ = 0;                // catch-ups begun
    bool reregistered_ = false;       // the opener's token is no longer used
    bool catchingUp_ = false;         // a newest page merged by id, not replacing the list
    bool awaitingUsers_ = false;      // the room's members request is out
    QStringList statusAsked_;         // usernames whose status the room asked for, in order
    struct PendingDeletion {
        int index;
        ChatMessageEntry entry;
    };
    void deletionAnswered(const QList<PendingDeletion>& removed, int listGeneration, ChatRequestEnd end, const boost::json::object* answer);
    // A deletion whose answer did not come (its time passed, its connection went): the page that ends
    // with the message says whether the server still holds it.
    void learnDeletion(const QList<PendingDeletion>& removed, int listGeneration);
    struct DeletionToLearn {
        QList<PendingDeletion> removed;
        int listGeneration;
    };
    std::vector<DeletionToLearn> deletionsToLearn_; // learnt once the next connection is registered
    void deletionSettled(const QList<PendingDeletion>& removed, int listGeneration, bool deleted);
    void showDeletionOutcome(bool success);
    int listGeneration_ = 0; // the list as loaded by one listener set-up

    // A message sent from this room, from its frame to its outcome.
    struct Send {
        quint64 number = 0;
        quint64 rowKey = 0; // its pending entry
        ChatMessageBody body;
        QString text;       // as typed
        QStringList images; // the local files it was made of, given back when not sent
        QStringList files;
        std::optional<QString> voice;
        std::optional<std::int64_t> floorId; // the newest stored message listed when it was made
        qint64 floorStamp = 0;
        bool lost = false;          // the connection that carried it went
        int lostBefore = 0;         // the catch-up that learns whether it was stored
        bool timedOut = false;      // shown as not sent; a late confirmation or stored copy may still settle it
        bool returned = false;      // its text, pictures and files went back to the composer
        bool returnedVoice = false; // and its voice note, to a composer that held none
        bool withConnection = true; // its request is out or waiting to go: its end is still to come
        bool refused = false;       // carried: its end came, and the server keeps nothing of it
    };
    // A send whose room closed before its outcome is carried to the room's next visit by the same user:
    // shown pending again there, and settled by its end, by the stored copy the room reads, or given back
    // to the composer and told. Its end while no visit is open is noted here.
    struct CarriedSend {
        QPointer<WebSocketManager> manager; // the connection it was made on: carried while that lives
        QString key;                        // the user and the room
        Send send;
    };
    static std::vector<CarriedSend>& carriedSends();
    static void carriedSendEnded(const QString& room, quint64 number, ChatRequestEnd end, const boost::json::object* answer);
    void carrySends();
    void takeCarriedSends();
    QString carryKey() const;
    // A send shown as not sent is stored after all: what it gave back to the composer goes from it, and
    // what the user added there since stays.
    void withdrawReturnedText(const Send& send);
    std::vector<Send> sends_; // sends without their outcome yet, oldest first
    // The send about to be made: its floor among the stored messages listed now.
    Send newSend(quint64 number, ChatMessageBody body, QString text) const;
    static inline quint64 lastSend_ = 0; // numbers are the process's: a carried send keeps its own
    quint64 currentSend_ = 0;            // the send that _isSending waits for

    // view
    QLabel* roomTile_ = nullptr;
    QWidget* banner_ = nullptr;
    QStackedWidget* listArea_ = nullptr;
    QWidget* loadingState_ = nullptr;
    QWidget* emptyState_ = nullptr;
    ChatMessageView* list_ = nullptr;
    chat::FadeIn* fade_ = nullptr;
    QVariantAnimation* spinnerTurn_ = nullptr;
    QWidget* actionSheet_ = nullptr;
    QStringList actionOffers_;

    // composer
    QPlainTextEdit* _messageController = nullptr;
    QString _typedText;
    QStringList _selectedImages;
    QStringList _selectedFiles;
    std::optional<QString> _voiceFilePath;
    QToolButton* emojiButton_ = nullptr;
    QToolButton* attachButton_ = nullptr;
    QToolButton* cameraButton_ = nullptr;
    QPushButton* sendButton_ = nullptr;
    ChatSpinner* sendSpinner_ = nullptr;
    VoiceRecorder* recorder_ = nullptr;
    QWidget* selectedStrip_ = nullptr;
    QWidget* emojiSheet_ = nullptr;
    bool sendRunning_ = false;
    bool uploadFailed_ = false;
};
