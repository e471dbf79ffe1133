// How the staged statement was read — layout, encoding, header row, day/month order, columns —
// each changeable; a change has the service read the file again.
import { useEffect, useState } from 'react';
import { Button, Card, CardContent, CardHeader, CardTitle, Field } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { LAYOUTS, ROLES, layoutLabel, type ImportBatch, type Reading } from './bankApi';

const ENCODINGS = ['utf-8', 'windows-1252', 'utf-16le', 'utf-16be'];

export function ImportReadingCard({
  batch,
  busy,
  onReread,
}: {
  batch: ImportBatch;
  busy: boolean;
  onReread: (reading: Reading) => void;
}) {
  const [mapping, setMapping] = useState<Record<string, string>>(batch.column_mapping);
  useEffect(() => setMapping(batch.column_mapping), [batch]);
  const tabular = batch.layout !== 'ofx' && batch.layout !== 'qif';

  return (
    <Card>
      <CardHeader>
        <CardTitle>How the file was read</CardTitle>
      </CardHeader>
      <CardContent className="space-y-4">
        {!batch.encoding_certain ? (
          <p role="alert" className="rounded-md border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-sm">
            The file&apos;s text encoding could not be told for certain. Check the descriptions below and choose the encoding if
            letters look wrong.
          </p>
        ) : null}
        {batch.date_order_conflict ? (
          <p role="alert" className="rounded-md border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-sm">
            Some dates read day first and others month first. Choose the order the file uses.
          </p>
        ) : null}
        <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
          <Field label="Layout" htmlFor="import-layout">
            <Select
              id="import-layout"
              value={batch.layout}
              disabled={busy}
              onChange={(e) => onReread({ layout: e.target.value })}
            >
              {LAYOUTS.map((l) => (
                <option key={l.value} value={l.value}>
                  {l.label}
                </option>
              ))}
            </Select>
          </Field>
          <Field label="Encoding" htmlFor="import-encoding">
            <Select
              id="import-encoding"
              value={batch.encoding}
              disabled={busy}
              onChange={(e) => onReread({ encoding: e.target.value })}
            >
              {ENCODINGS.map((e) => (
                <option key={e} value={e}>
                  {e}
                </option>
              ))}
            </Select>
          </Field>
          <Field label="Dates" htmlFor="import-dates">
            <Select
              id="import-dates"
              value={batch.date_order}
              disabled={busy}
              onChange={(e) => onReread({ date_order: e.target.value })}
            >
              <option value="dmy">Day before month (31/12/2026)</option>
              <option value="mdy">Month before day (12/31/2026)</option>
            </Select>
          </Field>
          {tabular ? (
            <Field label="Header row" htmlFor="import-header">
              <Select
                id="import-header"
                value={String(batch.header_row)}
                disabled={busy}
                onChange={(e) => onReread({ header_row: Number(e.target.value) })}
              >
                <option value="-1">No header row</option>
                {batch.leading_records.map((cells, index) => (
                  <option key={index} value={String(index)}>
                    Row {index + 1}: {cells.filter(Boolean).join(', ').slice(0, 60) || '(empty)'}
                  </option>
                ))}
              </Select>
            </Field>
          ) : null}
        </div>
        {tabular ? (
          <div className="space-y-2">
            <p className="text-sm font-medium">Columns ({layoutLabel(batch.layout)})</p>
            <div className="grid gap-3 sm:grid-cols-3 lg:grid-cols-5">
              {ROLES.map((role) => (
                <Field key={role.value} label={role.label} htmlFor={`import-role-${role.value}`}>
                  <Select
                    id={`import-role-${role.value}`}
                    value={mapping[role.value] ?? ''}
                    disabled={busy}
                    onChange={(e) =>
                      setMapping((m) => {
                        const next = { ...m };
                        if (e.target.value) next[role.value] = e.target.value;
                        else delete next[role.value];
                        return next;
                      })
                    }
                  >
                    <option value="">—</option>
                    {batch.headers.map((h) => (
                      <option key={h} value={h}>
                        {h}
                      </option>
                    ))}
                  </Select>
                </Field>
              ))}
            </div>
            <Button variant="outline" size="sm" disabled={busy} onClick={() => onReread({ column_mapping: mapping })}>
              Read with these columns
            </Button>
          </div>
        ) : null}
      </CardContent>
    </Card>
  );
}
