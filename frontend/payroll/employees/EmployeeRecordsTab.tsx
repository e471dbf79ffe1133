import { Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { looksLikeDateTime, readDateTime, recordLabel, type Employee } from './employeeRules';

function dateTime(value: unknown): string {
  const date = readDateTime(value);
  return date
    ? date.toLocaleString('en-ZA', {
        year: 'numeric',
        month: 'short',
        day: '2-digit',
        hour: '2-digit',
        minute: '2-digit',
        second: '2-digit',
      })
    : 'N/A';
}

function shown(value: unknown): string {
  if (value === null || value === undefined) return '—';
  if (typeof value === 'number') return String(value);
  if (typeof value === 'string') return looksLikeDateTime(value) ? dateTime(value) : value;
  return JSON.stringify(value);
}

const present = (value: unknown) => value !== null && value !== undefined && value !== '';

function Group({ title, rows }: { title: string; rows: Array<[string, unknown]> }) {
  const visible = rows.filter(([, value]) => present(value));
  if (visible.length === 0) return null;
  return (
    <Card>
      <CardHeader>
        <CardTitle>{title}</CardTitle>
      </CardHeader>
      <CardContent>
        <dl className="grid gap-2 text-sm sm:grid-cols-2">
          {visible.map(([label, value]) => (
            <div key={label}>
              <dt className="text-muted-foreground">{label}</dt>
              <dd>{String(value)}</dd>
            </div>
          ))}
        </dl>
      </CardContent>
    </Card>
  );
}

/** Every field of the record as received, then the grouped identifiers, contacts and notes. */
export function EmployeeRecordsTab({ employee }: { employee: Employee }) {
  return (
    <div className="space-y-4">
      <Card>
        <CardHeader>
          <CardTitle>All Employee Data</CardTitle>
        </CardHeader>
        <CardContent>
          <dl className="grid gap-2 text-sm sm:grid-cols-2">
            {Object.entries(employee).map(([key, value]) => (
              <div key={key}>
                <dt className="text-muted-foreground">{recordLabel(key)}</dt>
                <dd className="break-words">{shown(value)}</dd>
              </div>
            ))}
          </dl>
        </CardContent>
      </Card>
      <Group
        title="Identifiers & Compliance"
        rows={[
          ['Portfolio ID', employee.portfolio_id],
          ['ID Number', employee.id_number],
          ['Tax Number', employee.tax_number],
          ['PAYE Number', employee.paye_number],
        ]}
      />
      <Group
        title="Emergency Contact"
        rows={[
          ['Contact Name', employee.emergency_contact_name],
          ['Contact Phone', employee.emergency_contact_phone],
        ]}
      />
      <Group title="Notes" rows={[['Notes', employee.notes]]} />
      <Card>
        <CardHeader>
          <CardTitle>Record Information</CardTitle>
        </CardHeader>
        <CardContent>
          <dl className="grid gap-2 text-sm sm:grid-cols-2">
            <div>
              <dt className="text-muted-foreground">Record Created</dt>
              <dd>{dateTime(employee.created_at)}</dd>
            </div>
            <div>
              <dt className="text-muted-foreground">Last Updated</dt>
              <dd>{dateTime(employee.updated_at)}</dd>
            </div>
          </dl>
        </CardContent>
      </Card>
    </div>
  );
}
