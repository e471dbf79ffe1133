import { useNavigate } from 'react-router';
import { useAuth } from '@/core/auth/AuthState';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useResource } from '@/core/lib/useResource';
import { Card, CardContent, CardHeader, CardTitle, TableHead } from '@/core/ui';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { employeesApi } from '../employees/api';
import { payslipsApi } from './api';
import { PayslipRowActions } from './PayslipRowActions';
import { dateOf, runOf } from './payslipRules';
import { usePayslipActions } from './usePayslipActions';

/** The employee record, or null: the list works without it. */
export async function loadEmployee(portfolioId: string | number, key: string) {
  try {
    return await employeesApi.get(portfolioId, key);
  } catch {
    return null;
  }
}

export function EmployeePayslipsPanel({ employeeKey }: { employeeKey: string }) {
  const navigate = useNavigate();
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const actions = usePayslipActions(portfolioId, employeeKey);
  const list = useResource(
    portfolioId === undefined ? null : () => payslipsApi.forEmployee(portfolioId, employeeKey),
    [portfolioId, employeeKey],
    { errorMessage: 'Failed to fetch payslips' },
  );
  const employee = useResource(portfolioId === undefined ? null : () => loadEmployee(portfolioId, employeeKey), [
    portfolioId,
    employeeKey,
  ]);
  const rows = list.data?.items ?? [];
  const pagination = list.data?.pagination;

  return (
    <Card>
      <CardHeader>
        <CardTitle>Payslips</CardTitle>
        {pagination?.total_pages ? (
          <p className="text-sm text-muted-foreground">
            Page {pagination.current_page} of {pagination.total_pages} • Total {pagination.total}
          </p>
        ) : null}
      </CardHeader>
      <CardContent className="space-y-3 overflow-x-auto">
        <ErrorBanner message={list.error ?? actions.downloadError} />
        <table className="w-full text-sm">
          <TableHead columns={['Run #', 'Payment Date', 'Net Pay', 'ETI', 'Status', 'Actions']} />
          <tbody>
            {list.loading ? (
              <tr>
                <td colSpan={6} className="px-4 py-4">
                  Loading…
                </td>
              </tr>
            ) : rows.length === 0 ? (
              <tr>
                <td colSpan={6} className="px-4 py-4 text-center text-muted-foreground">
                  No payslips found
                </td>
              </tr>
            ) : (
              rows.map((row) => (
                <tr key={String(row.id)} className="border-t">
                  <td className="px-4 py-3">{runOf(row) || '—'}</td>
                  <td className="px-4 py-3">{formatDate(dateOf(row), dateOf(row) || '—')}</td>
                  <td className="px-4 py-3">{formatMoney(row.net_salary, 'ZAR')}</td>
                  <td className="px-4 py-3">{formatMoney(row.eti ?? 0, 'ZAR')}</td>
                  <td className="px-4 py-3">{row.status ? <Badge>{String(row.status)}</Badge> : '—'}</td>
                  <td className="px-4 py-3">
                    <PayslipRowActions
                      row={row}
                      actions={actions}
                      onOpen={() =>
                        navigate(
                          `/payroll/payslip/details/${encodeURIComponent(employeeKey)}/${encodeURIComponent(String(row.id))}`,
                          { state: { employee: employee.data ?? null } },
                        )
                      }
                    />
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </CardContent>
    </Card>
  );
}
