"""kelsor.balance: coefficients in the order written, and the equations it cannot balance."""

import pytest

import kelsor


@pytest.mark.parametrize("equation,expected", [
    ("H2 + O2 = H2O", [("H2", 2), ("O2", 1), ("H2O", 2)]),
    ("KMnO4 + H2SO4 + C2O4H2 = K2SO4 + MnSO4 + CO2 + H2O",
     [("KMnO4", 2), ("H2SO4", 3), ("C2O4H2", 5), ("K2SO4", 1), ("MnSO4", 2), ("CO2", 10), ("H2O", 8)]),
    ("Fe^3+ + e- -> Fe^2+", [("Fe^3+", 1), ("e-", 1), ("Fe^2+", 1)]),
])
def test_balances(equation, expected):
    assert kelsor.balance(equation) == expected


@pytest.mark.parametrize("equation,text", [
    ("H2 + Xy = H2Xy", "Xy"),
    ("H2 = O2", "Gleichung nicht lösbar"),
    ("", "No equation"),
])
def test_refuses(equation, text):
    with pytest.raises(ValueError, match=text):
        kelsor.balance(equation)
