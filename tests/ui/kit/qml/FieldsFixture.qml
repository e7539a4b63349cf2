import QtQuick
import Quillora

// The kit's text fields, one of each kind, for the interaction tests.
Rectangle {
    color: Theme.colors.background
    width: 400
    height: 560

    Column {
        x: 20
        y: 20
        spacing: 12
        SearchField { objectName: "search"; width: 360; hint: "Поиск" }
        TextFieldControl {
            objectName: "secret"
            width: 360
            obscureText: true
            hintText: "Пароль"
        }
        TextFieldControl {
            objectName: "limited"
            width: 360
            hintText: "Не больше пяти"
            inputFilters: [CodePointLimit { maxCodePoints: 5 }]
        }
        TextFormFieldControl {
            objectName: "blank-label"
            width: 360
            label: "   "
            required: true
            hint: "Без заголовка"
        }
        TextFormFieldControl {
            objectName: "labelled"
            width: 360
            label: "  Имя  "
            required: true
            counter: "0/32"
            errorText: "Имя занято"
            errorKey: "name-error"
            validator: (text) => text.length > 0 ? "" : "Введите имя"
        }
        OtpCodeField { objectName: "otp"; width: 360 }
    }
}
