// The employee's tax and bank details as the returns read them, on the employee's overview.
import { useResource } from '@/core/lib/useResource';
import { Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { payrollReturnsApi } from './api';
import { ACCOUNT_TYPES, EMPLOYMENT_STATUSES } from './returnRules';

export function EmployeePayrollSummary({
  portfolioId,
  employeeKey,
  taxNumber,
  reloadKey,
}: {
  portfolioId: number | string;
  employeeKey: string;
  taxNumber: string;
  /** Changes when the employee or their details were saved: the summary loads again. */
  reloadKey: number;
}) {
  const loaded = useResource(
    () => payrollReturnsApi.employeeDetails(portfolioId, employeeKey),
    [portfolioId, employeeKey, reloadKey],
  );
  const d = loaded.data;
  if (!d) return null;
  const a = d.address;
  const address = [[a.street_number, a.street].filter(Boolean).join(' '), a.unit, a.suburb, a.city, a.postal_code]
    .filter(Boolean)
    .join(', ');
  const accountType = ACCOUNT_TYPES.find(([value]) => value === d.account_type)?.[1] ?? d.account_type;
  const paidBy =
    d.payment_method === 'cash'
      ? 'Paid in cash'
      : d.account_number
        ? `${d.bank_name} · ${accountType} · ${d.branch_code} · ****${d.account_number.slice(-4)}`
        : 'EFT, no bank account entered';
  const status = EMPLOYMENT_STATUSES.find(([code]) => code === d.employment_status);
  const rows: [string, string][] = [
    ['Income Tax Number', taxNumber || 'Not entered'],
    ['Physical Address', address || 'Not entered'],
    ['Paid By', paidBy],
    ['Employment Status', status ? `${status[0]} ${status[1]}` : d.employment_status],
  ];
  return (
    <Card>
      <CardHeader>
        <CardTitle>Tax and Bank Details</CardTitle>
      </CardHeader>
      <CardContent>
        <dl className="grid gap-2 text-sm sm:grid-cols-2">
          {rows.map(([label, value]) => (
            <div key={label}>
              <dt className="text-muted-foreground">{label}</dt>
              <dd>{value}</dd>
            </div>
          ))}
        </dl>
      </CardContent>
    </Card>
  );
}
