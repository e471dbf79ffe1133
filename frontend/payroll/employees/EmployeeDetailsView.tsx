import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { saveFile } from '@/core/lib/files';
import { Link, useNavigate, useParams } from 'react-router';
import { Tabs } from 'radix-ui';
import { ArrowLeft } from 'lucide-react';
import { useAuth } from '@/core/auth/AuthState';
import { formatMoney, toAmount } from '@/core/lib/money';
import { formatLongDate } from '@/core/lib/dates';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { CommissionsTab } from '../entries/CommissionsTab';
import { OvertimeTab } from '../entries/OvertimeTab';
import { EmployeeLeavePanel } from '../leave/EmployeeLeavePanel';
import { EmployeeContributionsTab } from '../setup/EmployeeContributionsTab';
import { EmployeeItemsTab } from '../setup/EmployeeItemsTab';
import { payrollReturnsApi } from '../returns/api';
import { EmployeePayrollDetailsDialog } from '../returns/EmployeePayrollDetailsDialog';
import { EmployeePayrollSummary } from '../returns/EmployeePayrollSummary';
import { employeesApi, type Termination } from './api';
import { EmployeeAvatar } from './EmployeeAvatar';
import { EmployeePayslipsTab } from './EmployeePayslipsTab';
import { EmployeeRecordsTab } from './EmployeeRecordsTab';
import { employeeKey, fullName, leaveKey, payOf, statusLabel, type Employee } from './employeeRules';
import { TerminateEmployeeDialog } from './TerminateEmployeeDialog';

const TABS = ['Overview', 'Payslips', 'Deductions', 'Allowances', 'Contributions', 'Overtime', 'Commissions', 'Leave', 'Records'];

const longDate = (value: unknown) => formatLongDate(value, 'N/A');

function money(value: unknown): string {
  if (value === null || value === undefined || value === '' || !Number.isFinite(Number(value))) return 'N/A';
  return formatMoney(toAmount(value));
}

const tone = (status: unknown) => (status === 'active' ? 'success' : status === 'on_leave' ? 'primary' : 'muted');

/** The pay as money with its period: "R 120,00 /hour" for hourly staff. */
function payText(employee: Employee): string {
  const pay = payOf(employee);
  return `${money(pay.amount)} ${pay.per}`;
}

function TerminationCard({ termination }: { termination: Termination }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>Termination</CardTitle>
      </CardHeader>
      <CardContent>
        <dl className="grid gap-2 text-sm sm:grid-cols-2">
          {(
            [
              ['Last day worked', longDate(termination.last_day_worked)],
              ['UIF employment status', `${termination.uif_status_code} ${termination.uif_status}`],
              ['Reason', termination.reason],
              ['Records kept until', longDate(termination.records_kept_until)],
            ] as Array<[string, string]>
          ).map(([label, value]) => (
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

function Overview({ employee }: { employee: Employee }) {
  const rows = (pairs: Array<[string, string]>) => (
    <dl className="space-y-2 text-sm">
      {pairs.map(([label, value]) => (
        <div key={label}>
          <dt className="text-muted-foreground">{label}</dt>
          <dd>{value}</dd>
        </div>
      ))}
    </dl>
  );
  return (
    <div className="grid gap-4 md:grid-cols-2">
      <Card>
        <CardHeader>
          <CardTitle>Contact Information</CardTitle>
        </CardHeader>
        <CardContent>
          {rows([
            ['Email Address', String(employee.email ?? '')],
            ['Phone Number', String(employee.phone ?? '')],
            ...(employee.address ? [['Address', String(employee.address)] as [string, string]] : []),
          ])}
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Employment Details</CardTitle>
        </CardHeader>
        <CardContent>
          {rows([
            ['Department', String(employee.department ?? '')],
            ['Position', String(employee.position ?? '')],
            ['Hire Date', longDate(employee.hire_date)],
            employee.salary_type === 'hourly'
              ? ['Hourly Rate', money(employee.hourly_rate)]
              : ['Monthly Salary', money(employee.salary)],
          ])}
        </CardContent>
      </Card>
    </div>
  );
}

export default function EmployeeDetailsView() {
  const { employeeId = '' } = useParams();
  const navigate = useNavigate();
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [tab, setTab] = useState('Overview');
  const [terminating, setTerminating] = useState(false);
  const [editingDetails, setEditingDetails] = useState(false);
  const [detailsSaved, setDetailsSaved] = useState(0);
  const [ui19Busy, setUi19Busy] = useState(false);
  const [ui19Error, setUi19Error] = useState<string | null>(null);
  const record = useResource(portfolioId === undefined ? null : () => employeesApi.details(portfolioId, employeeId), [
    portfolioId,
    employeeId,
  ]);
  const back = (
    <Button variant="ghost" onClick={() => navigate('/payroll')}>
      <ArrowLeft className="h-4 w-4" aria-hidden="true" /> Back to Employees
    </Button>
  );
  if (record.loading && !record.data)
    return (
      <div className="space-y-4">
        {back}
        <p>Loading employee details...</p>
      </div>
    );
  if (record.error)
    return (
      <div className="space-y-4">
        {back}
        <ErrorBanner message="Failed to fetch employee details" />
      </div>
    );
  const employee = record.data?.employee;
  const termination = record.data?.termination ?? null;
  if (!employee || portfolioId === undefined)
    return (
      <div className="space-y-4">
        {back}
        <p>Employee not found</p>
      </div>
    );
  const key = employeeKey(employee, employeeId);

  return (
    <div className="space-y-6">
      <div className="flex items-center justify-between gap-4">
        <nav aria-label="Breadcrumb" className="text-sm text-muted-foreground">
          <Link to="/payroll" className="hover:underline">
            Employee Management
          </Link>{' '}
          / <span className="text-foreground">Employee Details</span>
        </nav>
        <div className="flex gap-2">
          <Button variant="outline" onClick={() => setEditingDetails(true)}>
            Tax and bank details
          </Button>
          {termination ? (
            <Button
              variant="outline"
              disabled={ui19Busy}
              onClick={async () => {
                setUi19Busy(true);
                setUi19Error(null);
                try {
                  const file = await payrollReturnsApi.ui19(portfolioId, key);
                  saveFile(file.name, file.blob);
                } catch (failure) {
                  setUi19Error(errorMessage(failure, 'Failed to download the UI-19'));
                } finally {
                  setUi19Busy(false);
                }
              }}
            >
              {ui19Busy ? 'Preparing…' : 'Download UI-19'}
            </Button>
          ) : null}
          {!employee.archived ? (
            <Button variant="outline" onClick={() => setTerminating(true)}>
              Terminate
            </Button>
          ) : null}
          <Button variant="outline" onClick={() => navigate(`/payroll/employee/${encodeURIComponent(employeeId)}/payslips`)}>
            Payslips
          </Button>
        </div>
      </div>
      <ErrorBanner message={ui19Error} />
      <EmployeePayrollDetailsDialog
        portfolioId={portfolioId}
        employee={
          editingDetails
            ? {
                id: Number(employee.id),
                key,
                name: fullName(employee),
                taxNumber: employee.tax_number ?? '',
                version: employee.version,
              }
            : null
        }
        saveTaxNumber={(taxNumber) =>
          employeesApi.update(portfolioId, employee.id, { tax_number: taxNumber, version: employee.version })
        }
        onClose={() => setEditingDetails(false)}
        onSaved={() => {
          setEditingDetails(false);
          setDetailsSaved((n) => n + 1);
          record.reload();
        }}
      />
      <TerminateEmployeeDialog
        portfolioId={portfolioId}
        employee={terminating ? employee : null}
        onClose={() => setTerminating(false)}
        onDone={() => {
          setTerminating(false);
          record.reload();
        }}
      />
      <Card>
        <CardContent className="flex flex-wrap items-center gap-4 pt-6">
          <EmployeeAvatar employee={employee} large />
          <div className="space-y-1">
            <div className="flex items-center gap-2">
              <h1 className="text-2xl font-semibold">{fullName(employee)}</h1>
              <Badge tone={tone(employee.status)}>{statusLabel(employee.status, 'Unknown')}</Badge>
              {employee.archived ? <Badge tone="muted">Archived</Badge> : null}
            </div>
            <p className="text-sm text-muted-foreground">
              {employee.position} · {employee.department}
            </p>
            <p className="text-sm">
              Started {longDate(employee.hire_date)} · {payText(employee)} · Employee ID: {employee.employee_id}
            </p>
          </div>
        </CardContent>
      </Card>
      <Tabs.Root value={tab} onValueChange={setTab}>
        <Tabs.List className="flex flex-wrap gap-1 border-b border-border" aria-label="Employee sections">
          {TABS.map((name) => (
            <Tabs.Trigger
              key={name}
              value={name}
              className="rounded-t-md px-3 py-2 text-sm data-[state=active]:border-b-2 data-[state=active]:border-primary data-[state=active]:font-semibold"
            >
              {name}
            </Tabs.Trigger>
          ))}
        </Tabs.List>
        <div className="pt-4">
          <Tabs.Content value="Overview" className="space-y-4">
            {termination ? <TerminationCard termination={termination} /> : null}
            <Overview employee={employee} />
            <EmployeePayrollSummary
              portfolioId={portfolioId}
              employeeKey={key}
              taxNumber={employee.tax_number ?? ''}
              reloadKey={employee.version * 1000 + detailsSaved}
            />
          </Tabs.Content>
          <Tabs.Content value="Payslips">
            <EmployeePayslipsTab portfolioId={portfolioId} employeeKey={leaveKey(employee)} />
          </Tabs.Content>
          <Tabs.Content value="Deductions" forceMount hidden={tab !== 'Deductions'}>
            <EmployeeItemsTab portfolioId={portfolioId} employeeKey={key} kind="deductions" />
          </Tabs.Content>
          <Tabs.Content value="Allowances" forceMount hidden={tab !== 'Allowances'}>
            <EmployeeItemsTab portfolioId={portfolioId} employeeKey={key} kind="allowances" />
          </Tabs.Content>
          <Tabs.Content value="Contributions">
            <EmployeeContributionsTab portfolioId={portfolioId} employeeId={Number(employee.id)} />
          </Tabs.Content>
          <Tabs.Content value="Overtime" forceMount hidden={tab !== 'Overtime'}>
            <OvertimeTab portfolioId={portfolioId} employeeKey={key} />
          </Tabs.Content>
          <Tabs.Content value="Commissions" forceMount hidden={tab !== 'Commissions'}>
            <CommissionsTab portfolioId={portfolioId} employeeKey={key} />
          </Tabs.Content>
          <Tabs.Content value="Leave">
            <EmployeeLeavePanel portfolioId={portfolioId} leaveKey={leaveKey(employee)} />
          </Tabs.Content>
          <Tabs.Content value="Records">
            <EmployeeRecordsTab employee={employee} />
          </Tabs.Content>
        </div>
      </Tabs.Root>
    </div>
  );
}
