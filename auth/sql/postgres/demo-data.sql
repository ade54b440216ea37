-- Demo data for the PostgreSQL application database: the same users and rows as
-- ../sqlite/demo-data.sql, with the names quoted as the PostgreSQL schema spells them. The
-- password hashes are those _EncryptDB gives under HashKey=velmora-demo-key:
--   admin / Admin.2024 (active), jperez / Clave123 (active, superior admin, every lookup set),
--   inactivo / Inact1 (inactive). The directory-settings row 2 exists but is switched off.
INSERT INTO "PROFILES" VALUES (1, 'Administrador'), (2, 'Operador');

INSERT INTO "DEPARTMENTS" VALUES (10, 1, 'Sistemas'), (10, 2, 'IT'), (10, 3, 'Sistemas');
INSERT INTO "NUMBERDEPS" VALUES (11, 1, 'Depto 11'), (11, 2, 'Dept 11'), (11, 3, 'Depto 11');
INSERT INTO "COUNTRIES" VALUES (12, 1, 'Chile'), (12, 2, 'Chile'), (12, 3, 'Chile');
INSERT INTO "CITIES" VALUES (13, 1, 'Santiago'), (13, 2, 'Santiago'), (13, 3, 'Santiago');
INSERT INTO "SITES" VALUES (14, 1, 'Casa Matriz'), (14, 2, 'Head Office'), (14, 3, 'Sede');
INSERT INTO "BUILDINGS" VALUES (15, 1, 'Edificio A'), (15, 2, 'Building A'), (15, 3, 'Predio A');
INSERT INTO "FLOORS" VALUES (16, 1, 'Piso 3'), (16, 2, 'Floor 3'), (16, 3, 'Andar 3');
INSERT INTO "COMPANIES" VALUES (17, 1, 'Velmora'), (17, 2, 'Velmora'), (17, 3, 'Velmora');
INSERT INTO "CARGOS" VALUES (18, 1, 'Analista'), (18, 2, 'Analyst'), (18, 3, 'Analista');
INSERT INTO "USER_STATUSES" VALUES (19, 1, 'Vigente'), (19, 2, 'Current'), (19, 3, 'Vigente');

INSERT INTO "USERS" ("CodUsuario", "UName", "UserName", "Clave", "USER_ACTIVE", "CodPerfil",
                   "FecExpiracion", "USER_BIRTHDATE", "EMail", "Nivel", "USER_LANGUAGE")
VALUES (1, 'Administrador General', 'admin',
        '7ff41541b5eb359c550d1983d064eab81e12cb15f6e7e0b717065ae6e4850952', 1, 1,
        '2030-12-31', '1980-05-17', 'admin@velmora.example', 9, 'Esp');
INSERT INTO "USERS" ("CodUsuario", "UName", "UserName", "Clave", "USER_ACTIVE", "CodPerfil",
                   "CodJefeInm", "FecExpiracion", "USER_BIRTHDATE", "EMail", "Phone1", "Nivel",
                   "USER_LANGUAGE", "CodDepto", "NUMBERDEPID", "COUNTRYID", "CITYID", "SITEID",
                   "BUILDINGID", "FLOORID", "COMPANYID", "Cha_id", "USS_ID")
VALUES (2, 'Juan Perez', 'jperez',
        '3dc09ed9fb2136497c6c0ed7ad7c3e7fb526d44d03bcdb6f2c7de920e0ee52e1', 1, 2, 1,
        '2031-01-15', '1990-02-03', 'jperez@velmora.example', '+56 2 2345 6789', 3, 'Esp', 10,
        11, 12, 13, 14, 15, 16, 17, 18, 19);
INSERT INTO "USERS" ("CodUsuario", "UName", "UserName", "Clave", "USER_ACTIVE", "CodPerfil",
                   "CodJefeInm")
VALUES (3, 'Usuario Inactivo', 'inactivo',
        '2e6bf0740ecd0d2be72ccd77f67559c05b2c6d66da9d5cb79581bffd9b62e594', 0, 2, 1);

INSERT INTO "DIRECTORY_SETTINGS" VALUES (2, NULL, NULL, NULL);
