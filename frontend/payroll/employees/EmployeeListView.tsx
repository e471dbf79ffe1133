import { useState } from 'react';
import { useNavigate } from 'react-router';
import { MoreHorizontal, Plus } from 'lucide-react';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent } from '@/core/ui';
import { DataTable } from '@/core/ui/DataTable';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { Badge, ErrorBanner, Skeleton } from '@/core/ui/Feedback';
import { Menu, MenuContent, MenuItem, MenuTrigger } from '@/core/ui/Menu';
import { errorMessage } from '@/core/api';
import { TabStrip } from '@/core/ui';
import { employeesApi, type EmployeeFilter } from './api';
import { EmployeeAvatar } from './EmployeeAvatar';
import EmployeeEditDialog from './EmployeeEditDialog';
import { fullName, listFigures, listHireDate, payOf, statusLabel, type Employee } from './employeeRules';
import { TerminateEmployeeDialog } from './TerminateEmployeeDialog';
import { Permitted } from '@/core/permissions/PermissionState';

const FILTERS = [
  { key: 'current', label: 'Current' },
  { key: 'archived', label: 'Archived' },
] as const;

/** "5 Mar 2025"; a text that is no date is shown as it stands. */
function hireDate(row: Employee): string {
  const value = listHireDate(row);
  if (!value) return '—';
  return formatDate(value, value);
}

export default function EmployeeListView() {
  const navigate = useNavigate();
  const { portfolioId, requireId } = usePortfolioScope();
  const [editing, setEditing] = useState<Employee | null>(null);
  const [removing, setRemoving] = useState<Employee | null>(null);
  const [terminating, setTerminating] = useState<Employee | null>(null);
  const [filter, setFilter] = useState<Exclude<EmployeeFilter, 'all'>>('current');

  const list = useResource(portfolioId === undefined ? null : () => employeesApi.list(portfolioId, filter), [
    portfolioId,
    filter,
  ]);
  const removal = useMutation((row: Employee) => employeesApi.remove(requireId(), row.id), [requireId]);
  const rows = list.data ?? [];
  const figures = listFigures(rows);

  const remove = async () => {
    if (!removing) return;
    const result = await removal.run(removing);
    if (result.ok) {
      setRemoving(null);
      list.reload();
    }
  };

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Employee Management</h1>
          <p className="text-sm text-muted-foreground">Manage employee information and payroll</p>
        </div>
        <Permitted permission="Employee.create">
          <Button onClick={() => navigate('/payroll/employees/add')}>
            <Plus className="h-4 w-4" aria-hidden="true" /> Add Employee
          </Button>
        </Permitted>
      </div>
      <TabStrip label="Which employees" tabs={FILTERS} value={filter} onChange={setFilter} />
      <ErrorBanner message={list.error ? 'Failed to fetch employees' : null} />
      {list.loading && !list.data ? (
        <Skeleton className="h-64" />
      ) : (
        <>
          <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
            {[
              ['Total Employees', String(figures.total)],
              ['Total Salaries', formatMoney(figures.totalSalaries)],
              ['Average Salary', formatMoney(figures.averageSalary)],
              ['Active Employees', String(figures.active)],
            ].map(([label, value]) => (
              <Card key={label}>
                <CardContent className="pt-6">
                  <p className="text-sm text-muted-foreground">{label}</p>
                  <p className="text-2xl font-semibold">{value}</p>
                </CardContent>
              </Card>
            ))}
          </div>
          <Card>
            <CardContent className="pt-6">
              <DataTable
                label="Employees"
                rows={rows}
                rowKey={(row) => row.id}
                empty="No employees found. Add your first employee to get started."
                cellClassName="px-3 py-2"
                columns={[
                  {
                    header: 'Employee',
                    sortValue: (row) => fullName(row),
                    cell: (row) => (
                      <div className="flex items-center gap-3">
                        <EmployeeAvatar employee={row} forList />
                        <div>
                          <p className="font-medium">{fullName(row)}</p>
                          <p className="text-xs text-muted-foreground">{row.phone}</p>
                        </div>
                      </div>
                    ),
                  },
                  { header: 'Position', cell: (row) => row.position, sortValue: (row) => row.position },
                  { header: 'Department', cell: (row) => row.department, sortValue: (row) => row.department },
                  { header: 'Email', cell: (row) => row.email },
                  {
                    header: 'Status',
                    sortValue: (row) => row.status,
                    cell: (row) => <Badge tone={row.status === 'active' ? 'success' : 'muted'}>{statusLabel(row.status)}</Badge>,
                  },
                  {
                    header: 'Salary',
                    sortValue: (row) => payOf(row).amount,
                    cell: (row) => (
                      <>
                        <p>{formatMoney(payOf(row).amount)}</p>
                        <p className="text-xs text-muted-foreground">{payOf(row).basis}</p>
                      </>
                    ),
                  },
                  { header: 'Hire Date', cell: (row) => hireDate(row), sortValue: (row) => row.start_date },
                  {
                    header: 'Actions',
                    cell: (row) => (
                      <Menu>
                        <MenuTrigger asChild>
                          <Button variant="ghost" size="icon" aria-label={`Actions for ${fullName(row)}`}>
                            <MoreHorizontal className="h-4 w-4" aria-hidden="true" />
                          </Button>
                        </MenuTrigger>
                        <MenuContent>
                          <MenuItem onSelect={() => navigate(`/payroll/employee/${encodeURIComponent(String(row.id))}`)}>
                            View Details
                          </MenuItem>
                          <Permitted permission="Employee.update">
                            <MenuItem onSelect={() => setEditing(row)}>Edit Employee</MenuItem>
                          </Permitted>
                          {!row.archived ? (
                            <Permitted permission="Employee.update">
                              <MenuItem className="text-destructive" onSelect={() => setTerminating(row)}>
                                Terminate
                              </MenuItem>
                            </Permitted>
                          ) : null}
                          {row.payslip_count === 0 ? (
                            <Permitted permission="Employee.delete">
                              <MenuItem className="text-destructive" onSelect={() => setRemoving(row)}>
                                Remove
                              </MenuItem>
                            </Permitted>
                          ) : null}
                        </MenuContent>
                      </Menu>
                    ),
                  },
                ]}
              />
            </CardContent>
          </Card>
        </>
      )}
      <EmployeeEditDialog
        employee={editing}
        open={editing !== null}
        onOpenChange={(open) => (!open ? setEditing(null) : undefined)}
        onSuccess={list.reload}
      />
      <ConfirmDialog
        open={removing !== null}
        title="Remove employee?"
        text={`Are you sure you want to remove ${removing?.first_name ?? ''} ${removing?.last_name ?? ''}?`}
        confirmLabel="Remove"
        busyLabel="Removing..."
        busy={removal.pending}
        error={removal.error ? errorMessage(removal.error, 'Failed to remove employee') : null}
        onCancel={() => setRemoving(null)}
        onConfirm={() => void remove()}
      />
      {portfolioId !== undefined ? (
        <TerminateEmployeeDialog
          portfolioId={portfolioId}
          employee={terminating}
          onClose={() => setTerminating(null)}
          onDone={() => {
            setTerminating(null);
            list.reload();
          }}
        />
      ) : null}
    </div>
  );
}
