import { useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { useAuth } from '@/core/auth/AuthState';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useResource } from '@/core/lib/useResource';
import { Card, CardContent, FilterBar, TableHead } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import EmployeePicker from '../employees/EmployeePicker';
import { payslipsApi } from './api';
import { PayslipRowActions } from './PayslipRowActions';
import { dateOf, employeeKeyOf, employeeName, filterPayslips, netOf, runOf } from './payslipRules';
import { usePayslipActions } from './usePayslipActions';

export default function PayslipListView() {
  const navigate = useNavigate();
  const [query] = useSearchParams();
  const key = query.get('employee') || query.get('employee_id') || query.get('employeeNumber') || '';
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const currency = (currentPortfolio as { currency?: string } | null)?.currency || 'ZAR';
  const [picked, setPicked] = useState<string | undefined>(key || undefined);
  const [filter, setFilter] = useState('');
  const actions = usePayslipActions(portfolioId, key || 'employee');
  const list = useResource(
    portfolioId === undefined || !key ? null : () => payslipsApi.forEmployee(portfolioId, key),
    [portfolioId, key],
    { errorMessage: 'Failed to fetch payslips' },
  );
  const rows = key ? filterPayslips(list.data?.items ?? [], filter) : [];
  const pagination = list.data?.pagination;

  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">Payslips</h1>
        <p className="text-sm text-muted-foreground">
          {key ? `Employee payslips for employee #${key}` : 'All employee payslips across payroll runs'}
        </p>
        {key && pagination?.total_pages ? (
          <p className="text-sm text-muted-foreground">
            Page {pagination.current_page} of {pagination.total_pages} • Total {pagination.total}
          </p>
        ) : null}
      </div>
      <FilterBar
        search={filter}
        onSearch={setFilter}
        placeholder="Search runs, dates, amounts…"
        label="Search runs, dates, amounts"
      >
        {/* The picker's trigger is a combobox: its name comes from this label, not its text. */}
        <label className="min-w-[16rem]">
          <span className="sr-only">Employee</span>
          <EmployeePicker
            value={picked}
            placeholder="Search employee…"
            onChange={(value) => {
              setPicked(value);
              navigate(`/payroll/payslips?employee=${encodeURIComponent(value)}`);
            }}
          />
        </label>
      </FilterBar>
      <ErrorBanner message={(key ? list.error : null) ?? actions.downloadError} />
      {!key ? <p className="text-sm text-muted-foreground">Select an employee above to fetch payslips.</p> : null}
      <Card>
        <CardContent className="overflow-x-auto p-0">
          <table className="w-full text-sm">
            <TableHead columns={['Employee', 'Run #', 'Payment Date', 'Net Pay', 'Actions']} />
            <tbody>
              {key && list.loading ? (
                <tr>
                  <td colSpan={5} className="px-4 py-4">
                    Loading…
                  </td>
                </tr>
              ) : (
                rows.map((row) => {
                  const employee = employeeKeyOf(row) || picked || key;
                  return (
                    <tr key={String(row.id)} className="border-t">
                      <td className="px-4 py-3">{employeeName(row) || employeeKeyOf(row)}</td>
                      <td className="px-4 py-3">{runOf(row) || '—'}</td>
                      <td className="px-4 py-3">{formatDate(dateOf(row), dateOf(row) || '—')}</td>
                      <td className="px-4 py-3">{formatMoney(netOf(row), currency)}</td>
                      <td className="px-4 py-3">
                        <PayslipRowActions
                          row={row}
                          actions={actions}
                          onOpen={() => {
                            if (!employee || row.id === undefined) return;
                            navigate(
                              `/payroll/payslip/details/${encodeURIComponent(employee)}/${encodeURIComponent(String(row.id))}`,
                            );
                          }}
                        />
                      </td>
                    </tr>
                  );
                })
              )}
            </tbody>
          </table>
        </CardContent>
      </Card>
    </div>
  );
}
