import { useNavigate, useParams } from 'react-router';
import { ArrowLeft } from 'lucide-react';
import { useAuth } from '@/core/auth/AuthState';
import { useResource } from '@/core/lib/useResource';
import { Button } from '@/core/ui';
import { EmployeePayslipsPanel, loadEmployee } from './EmployeePayslipsPanel';

export default function EmployeePayslipsView() {
  const navigate = useNavigate();
  const { employeeId = '' } = useParams();
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const employee = useResource(portfolioId === undefined ? null : () => loadEmployee(portfolioId, employeeId), [
    portfolioId,
    employeeId,
  ]);
  const person = employee.data;
  return (
    <div className="space-y-6">
      <div className="flex items-center gap-3">
        <Button variant="outline" onClick={() => navigate(-1)}>
          <ArrowLeft className="h-4 w-4" aria-hidden="true" /> Back
        </Button>
        <nav aria-label="Breadcrumb" className="text-sm text-muted-foreground">
          Employee / Payslips
          {person ? ` • ${String(person.first_name ?? '')} ${String(person.last_name ?? '')}` : ''}
        </nav>
      </div>
      <h1 className="sr-only">Employee payslips</h1>
      <EmployeePayslipsPanel employeeKey={employeeId} />
    </div>
  );
}
