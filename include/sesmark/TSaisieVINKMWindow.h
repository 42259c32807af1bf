/// @file
/// The vehicle identification entry window TSaisieVINKMWindow.

/// @class TSaisieVINKMWindow
/// The vehicle identification entry window: asks the technician for the vehicle
/// identification number (VIN), the mileage and the first-registration date in
/// a form of the tool's look, drawn by the front end of sesmark/forms.h.
///
/// Fields, by index: 0 VIN (exactly 17 letters and digits), 1 mileage (digits,
/// not empty), 2 first-registration date (letters and digits, not empty). Kind
/// SAISIE_VIN_KM asks for the first two only: the date is shown empty and the
/// date passed in is kept as the result.
#pragma once

#include <sesmark/export.h>
#include <sesmark/sesmark.h>

#include <memory>
#include <string>

class TWindow;          // the host's parent window; hosts pass null
class TSaisieVINKMForm; // the form window behind the entry window

class SESMARK_API TSaisieVINKMWindow {
public:
    /// p_Titre and p_SousTitre are the window's title texts. Values of 30
    /// blanks are taken as empty and trailing blanks are dropped; the defaults
    /// ("VF000000000000000", "000000" or "0", "0000000" or "0") are never shown
    /// as values. p_Obligatoire not 0: Enter ends the window only when all the
    /// fields asked for are valid.
    TSaisieVINKMWindow(TWindow* p_Parent, const std::string& p_Titre,
                       const std::string& p_SousTitre, const std::string& p_VIN,
                       const std::string& p_KM, const std::string& p_DAM, eTypeSaisieVINKM p_Type,
                       int p_Obligatoire);
    ~TSaisieVINKMWindow();
    TSaisieVINKMWindow(const TSaisieVINKMWindow&) = delete;
    TSaisieVINKMWindow& operator=(const TSaisieVINKMWindow&) = delete;

    /// Sets up the three fields with their masks and clears their validated
    /// flags; returns 1.
    int InitChamps();
    /// Opens the edit field on the current field with its value, maximum length
    /// and accepted characters.
    void CreerSaisie();
    /// 1 when the text of the edit field is valid for field p_Index (it is then
    /// that field's value, marked validated), else 0 and nothing changes.
    int ValidationChamp(int p_Index);
    /// Validates the whole entry: with the mandatory flag, refuses (0) a VIN
    /// that is not 17 characters long or an empty mileage or date; otherwise
    /// puts the defaults in their place. Returns 1 when the entry is accepted.
    int ValidEvent();
    /// Shows the window and runs its message loop. Returns 13 (Enter, entry
    /// accepted) or 112 (F1, defaults put in place of missing values); when the
    /// loop ends first, 27 when no key was pressed, -1 when the last key was an
    /// Enter that was not accepted, else the last key.
    int Execute();

    /// The VIN after the window: what the technician validated, else the value
    /// passed in (or its default, see ValidEvent).
    std::string GetCodeVINChoisi() const;
    /// The mileage after the window, as GetCodeVINChoisi.
    std::string GetCodeKMChoisi() const;
    /// The first-registration date after the window, as GetCodeVINChoisi (kind
    /// SAISIE_VIN_KM: the date passed in).
    std::string GetCodeDAMChoisi() const;

    /// The entry window prints nothing.
    void PrintFormulaire();
    /// Nothing to save beyond the fields; returns 1.
    int SauvegarderChamps();

private:
    friend class TSaisieVINKMForm;

    std::unique_ptr<TSaisieVINKMForm> m_Form;
    std::string m_Valeur[3];    ///< current values, by field index
    int m_Valide[3];            ///< 1 once the field was validated
    std::string m_Libelle[3];   ///< row labels
    std::string m_Aide[3];      ///< help lines of each field
    std::string m_DAMConservee; ///< kind SAISIE_VIN_KM: the date passed in, kept
    eTypeSaisieVINKM m_Type;
    int m_Obligatoire;
    int m_Accepte = 0;
    int m_Champ = 0; ///< current field index
};
