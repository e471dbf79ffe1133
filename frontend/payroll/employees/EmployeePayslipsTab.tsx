import { useNavigate } from 'react-router';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useResource } from '@/core/lib/useResource';
import { Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { DataTable } from '@/core/ui/DataTable';
import { Badge } from '@/core/ui/Feedback';
import { payslipsApi } from '../payslips/api';

/** The "Payslips" tab: every payslip issued to the employee, an archived one's included. */
export function EmployeePayslipsTab({ portfolioId, employeeKey }: { portfolioId: number | string; employeeKey: string }) {
  const navigate = useNavigate();
  const list = useResource(() => payslipsApi.forEmployee(portfolioId, employeeKey), [portfolioId, employeeKey], {
    errorMessage: 'Failed to fetch payslips',
  });
  const period = (start: string, end: string) => `${formatDate(start)} – ${formatDate(end)}`;
  return (
    <Card>
      <CardHeader>
        <CardTitle>Payslips</CardTitle>
      </CardHeader>
      <CardContent>
        <DataTable
          label="Payslips of the employee"
          rows={list.data?.items ?? []}
          rowKey={(row) => row.id}
          loading={list.loading && !list.data}
          error={list.error}
          empty="No payslips yet."
          columns={[
            {
              header: 'Payslip',
              sortValue: (row) => row.payslip_number,
              cell: (row) => (
                <button
                  type="button"
                  className="text-primary underline"
                  onClick={() =>
                    navigate(`/payroll/payslip/details/${encodeURIComponent(employeeKey)}/${encodeURIComponent(String(row.id))}`)
                  }
                >
                  {row.payslip_number}
                </button>
              ),
            },
            { header: 'Period', sortValue: (row) => row.period_start, cell: (row) => period(row.period_start, row.period_end) },
            { header: 'Gross', sortValue: (row) => row.gross_salary, cell: (row) => formatMoney(row.gross_salary) },
            { header: 'Net', sortValue: (row) => row.net_salary, cell: (row) => formatMoney(row.net_salary) },
            { header: 'ETI', sortValue: (row) => row.eti, cell: (row) => formatMoney(row.eti) },
            { header: 'Status', sortValue: (row) => row.status, cell: (row) => <Badge>{row.status}</Badge> },
          ]}
        />
      </CardContent>
    </Card>
  );
}
