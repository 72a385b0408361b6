-- Aktuelle Erfassungen von Artikeln, die zum Ausbuchen vorgemerkt sind
-- (Inventurkennzeichen 1), bekommen eine Bemerkung. Der Text darf ";"
-- enthalten: Anweisungen enden erst an einer Zeile mit GO oder "/".
update inventur set BEMERKUNG = 'Ausbuchen prüfen; bitte klären'
where BUCHART = 1
and ARTNR in (select ARTNR from mart where INVENTURKENNZEICHEN = 1)
GO
-- Zur Kontrolle die vermerkten Erfassungen.
select PROTNR, ARTNR, INVENTARNR, BEMERKUNG from inventur
where BEMERKUNG = 'Ausbuchen prüfen; bitte klären'
order by PROTNR
GO
