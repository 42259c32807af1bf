/// @file
/// The point-of-sale identification form TEvSaisieIdPdv.

/// @class TEvSaisieIdPdv
/// The point-of-sale identification form: shows the workshop's identification
/// as the tool knows it (the tool user's identity record), optionally followed
/// by site rows defined in a field file, in a form of the tool's look drawn by
/// the front end of sesmark/forms.h. The form displays: it edits and saves
/// nothing.
///
/// Rows (label, help, value, mask; at most 50). Full display: the twelve
/// built-in rows customer code, country, trade name, address, postcode, city,
/// contact, telephone, fax, e-mail, language, serial number. Site display: the
/// same rows without country, e-mail, language and serial number, then the site
/// rows. Help texts are empty. Masks tell what an edit field would accept: "a" a
/// letter, "n" a digit, "*" any character, repeated to the field width.
///
/// Site rows come from the file named by "PathInfoCs" in "\SETUP.CAD" (default
/// "________"), an ini file: "[GENERAL] NbChamps" rows (none when missing,
/// negative or 0), each in "[Champ<n>]", n from 1: "Intitule" the phrase number
/// of the label, "Valeur" the value, "Format" the mask; the three texts are read
/// up to 49 characters. Rows stop at the 50th row in all.
///
/// Mask of a "Format" text. A text of at most 5 characters has an empty mask.
/// Otherwise its sixth character chooses the kind, and the text is read with a
/// keyword compared without regard to case:
///   "n"/"N"  "alphanum" and a number: that many "*"    ("alphanum12")
///   "i"/"I"  "numeri" and a number: that many "n"      ("numeric8", "NUMERIQUE8")
///   "t"/"T"  "format" and a mask text, taken unchanged ("formataannnn")
///   other    "alpha" and a number: that many "a"       ("alpha20")
/// In the numeric kinds, letters right after the keyword are skipped
/// ("alphanumeric12" reads as "alphanum12"), then blanks, then a decimal number
/// with an optional sign; the mask text of "format" is the run of non-blank
/// characters after the keyword and any blanks. The number is bounded to what a
/// field can hold, 0 to 255: a negative number gives an empty mask, a greater
/// one 255 characters. A text that does not read this way (wrong keyword, no
/// number, no mask text) has an empty mask, as a short text has.
///
/// Why these readings: a person writing the field file writes the kind's word
/// and a width; "alphanum", "format" and "alpha" are the words of the kinds
/// whose sixth character they carry, and a sixth character "i" is that of
/// "numeric" / "numerique", the digits-only kind. Upper-case spellings
/// ("ALPHANUM12", "FORMATaannnn") mean the same as lower-case ones.
#pragma once

#include <sesmark/export.h>

#include <memory>
#include <string>

class TWindow;                // the host's parent window; hosts pass null
class TEvSaisieIdPdvForm;     // the form window behind the form
class TEvSaisieIdPdvIdentite; // the tool user's identity record

class SESMARK_API TEvSaisieIdPdv {
public:
    /// Most rows a form holds.
    static constexpr int kMaxChamps = 50;

    /// p_Titre and p_SousTitre are the window's title texts; the form's header
    /// is phrase 110775, capitalised. p_ReaffichageTouches and
    /// p_ReaffichagePagePrec ask the tool's restart display (with its keys
    /// refreshed, with the previous-page key) when the form ends; they are kept
    /// for the host, which owns that display (GetReaffichage...).
    /// p_AffichageSite not 0: site display, else full display. Loads the tool
    /// user's identity record and fills the rows (InitChamps).
    TEvSaisieIdPdv(TWindow* p_Parent, const std::string& p_Titre, const std::string& p_SousTitre,
                   int p_ReaffichageTouches, int p_AffichageSite, int p_ReaffichagePagePrec);
    ~TEvSaisieIdPdv();
    TEvSaisieIdPdv(const TEvSaisieIdPdv&) = delete;
    TEvSaisieIdPdv& operator=(const TEvSaisieIdPdv&) = delete;

    /// Fills the rows from the identity record (and in site display the field
    /// file, read again) and puts them in the form's list; returns the row count.
    int InitChamps();

    /// Shows the form and runs its message loop until Enter (13), F1 (112) or F7
    /// (118), returned; when the loop ends first (Escape, no more input), the
    /// last key read, 27 when none was read.
    int Execute();

    /// F8 (119) runs the form's print action; F1 and F7 do nothing further
    /// here (they end Execute's loop), nor does any other key.
    void ToucheFonctionEvent(int p_Touche);

    /// The form edits nothing: these accept everything and change nothing.
    /// A field is valid: returns 1.
    int ValidationChamp(int p_Index);
    /// Nothing to save: returns 1.
    int SauvegarderChamps();
    /// The whole entry is valid: returns 1.
    int ValidEvent();
    /// Opens no edit field (the form displays only).
    void CreerSaisie();
    /// Up, Down, Left, Right, Tab: nothing to move between.
    void ArrowEvent(int p_Touche);

    /// The number of rows.
    int GetNbChamps() const { return m_NbChamps; }
    /// The label of row p_Index, from 0; the empty text out of range.
    std::string GetLibelle(int p_Index) const;
    /// The help text of row p_Index (empty for the built-in rows); the empty
    /// text out of range.
    std::string GetAide(int p_Index) const;
    /// The value of row p_Index; the empty text out of range.
    std::string GetValeur(int p_Index) const;
    /// The mask of row p_Index (see the class description); the empty text
    /// out of range.
    std::string GetMasque(int p_Index) const;

    /// Site display: the built-in rows without country, e-mail, language and
    /// serial number, then the site rows.
    bool IsAffichageSite() const { return m_AffichageSite; }
    /// Full display: the twelve built-in rows (the opposite of site display).
    bool IsAffichageComplet() const { return m_AffichageComplet; }
    /// p_ReaffichageTouches as given: the host's restart display with its keys
    /// refreshed is asked for when the form ends.
    int GetReaffichageTouches() const { return m_ReaffichageTouches; }
    /// p_ReaffichagePagePrec as given: the host's restart display with the
    /// previous-page key is asked for when the form ends.
    int GetReaffichagePagePrec() const { return m_ReaffichagePagePrec; }

private:
    std::string m_Titre;
    std::string m_SousTitre;
    std::unique_ptr<TEvSaisieIdPdvIdentite> m_pInfoUser;
    std::unique_ptr<TEvSaisieIdPdvForm> m_Form;
    std::string m_Libelle[kMaxChamps];
    std::string m_Aide[kMaxChamps];
    std::string m_Valeur[kMaxChamps];
    std::string m_Masque[kMaxChamps];
    int m_NbChamps = 0;
    bool m_AffichageSite;
    bool m_AffichageComplet;
    int m_ReaffichageTouches;
    int m_ReaffichagePagePrec;
};
