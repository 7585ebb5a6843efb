-- Sample data of a new database. Phrases between triple number signs are localised when the script
-- is installed; each one becomes a quoted SQL text of its own, so write a mark where a
-- value goes, without quotes around it. Labels are found by mode, whatever their name: the first one
-- made of that mode, so that every new database shows the same ones.
CREATE TEMP TABLE sample_keys (tag TEXT PRIMARY KEY, id TEXT NOT NULL);
INSERT INTO sample_keys (tag, id) VALUES
    ('personal', lower(hex(randomblob(16)))),
    ('web', lower(hex(randomblob(16)))),
    ('email', lower(hex(randomblob(16)))),
    ('bank', lower(hex(randomblob(16)))),
    ('welcome', lower(hex(randomblob(16))));

INSERT INTO categories (id, name, image, created_at, updated_at)
    SELECT id, ###Personal###, 'category_personal', datetime('now'), datetime('now') FROM sample_keys WHERE tag = 'personal';
INSERT INTO categories (id, name, image, created_at, updated_at)
    SELECT id, ###Web Logins###, 'category_web', datetime('now'), datetime('now') FROM sample_keys WHERE tag = 'web';

INSERT INTO entries (id, type, name, category_id, is_favorite, image, created_at, updated_at)
    SELECT id, 0, ###Sample Email Account###, (SELECT id FROM sample_keys WHERE tag = 'web'), 1, NULL,
           datetime('now'), datetime('now') FROM sample_keys WHERE tag = 'email';
INSERT INTO entries (id, type, name, category_id, is_favorite, image, created_at, updated_at)
    SELECT id, 0, ###Sample Bank Card###, (SELECT id FROM sample_keys WHERE tag = 'personal'), 0, NULL,
           datetime('now'), datetime('now') FROM sample_keys WHERE tag = 'bank';
INSERT INTO entries (id, type, name, category_id, is_favorite, image, created_at, updated_at)
    SELECT id, 1, ###Welcome to Keyloft###, (SELECT id FROM sample_keys WHERE tag = 'personal'), 0, NULL,
           datetime('now'), datetime('now') FROM sample_keys WHERE tag = 'welcome';

INSERT INTO fields (id, entry_id, type_id, value, idx, created_at, updated_at)
    SELECT lower(hex(randomblob(16))), k.id, (SELECT id FROM types WHERE mode = 0 ORDER BY created_at, rowid LIMIT 1),
           ###you@example.com###, 0, datetime('now'), datetime('now') FROM sample_keys k WHERE k.tag = 'email';
INSERT INTO fields (id, entry_id, type_id, value, idx, created_at, updated_at)
    SELECT lower(hex(randomblob(16))), k.id, (SELECT id FROM types WHERE mode = 1 ORDER BY created_at, rowid LIMIT 1),
           'correct-horse-battery', 1, datetime('now'), datetime('now') FROM sample_keys k WHERE k.tag = 'email';
INSERT INTO fields (id, entry_id, type_id, value, idx, created_at, updated_at)
    SELECT lower(hex(randomblob(16))), k.id, (SELECT id FROM types WHERE mode = 7 ORDER BY created_at, rowid LIMIT 1),
           'https://mail.example.com', 2, datetime('now'), datetime('now') FROM sample_keys k WHERE k.tag = 'email';
INSERT INTO fields (id, entry_id, type_id, value, idx, created_at, updated_at)
    SELECT lower(hex(randomblob(16))), k.id, (SELECT id FROM types WHERE mode = 9 ORDER BY created_at, rowid LIMIT 1),
           '4000 1234 5678 9010', 0, datetime('now'), datetime('now') FROM sample_keys k WHERE k.tag = 'bank';
INSERT INTO fields (id, entry_id, type_id, value, idx, created_at, updated_at)
    SELECT lower(hex(randomblob(16))), k.id, (SELECT id FROM types WHERE mode = 2 ORDER BY created_at, rowid LIMIT 1),
           '1234', 1, datetime('now'), datetime('now') FROM sample_keys k WHERE k.tag = 'bank';
INSERT INTO fields (id, entry_id, type_id, value, idx, created_at, updated_at)
    SELECT lower(hex(randomblob(16))), k.id, (SELECT id FROM types WHERE mode = 3 ORDER BY created_at, rowid LIMIT 1),
           ###Welcome to Keyloft! Your entries live in one encrypted database that only your master password opens. These samples show the way: change them, or delete them once you've made your own.###,
           0, datetime('now'), datetime('now') FROM sample_keys k WHERE k.tag = 'welcome';

DROP TABLE temp.sample_keys;
